// The entry points of every page of the page table, by page id. Each page's own file defines the
// functions of its row (a "-" in the table is no function): init takes the page argument given to
// PAGE_ChangeByID (-1 usually meaning "as before"), event runs every 100 ms, exit when the page
// is left.
#pragma once

#include <stdint.h>

// 0 "Main page": main_page.cpp
void PAGE_MainInit(int8_t arg);
void PAGE_MainEvent(void);
void PAGE_MainExit(void);
// 1 (the menus): menus.cpp, declared in pages/pages.h
// 2-12, the standard mixer mode pages
void PAGE_ReverseInit(int8_t arg);  // std_channels_page.cpp
void PAGE_DrExpInit(int8_t arg);    // drexp_page.cpp
void PAGE_DrExpCurvesEvent(void);
void PAGE_SubtrimInit(int8_t arg);    // std_channels_page.cpp
void PAGE_TravelAdjInit(int8_t arg);  // travel_adjust_page.cpp
void PAGE_TravelAdjExit(void);
void PAGE_ThroCurvesInit(int8_t arg);  // std_curves_page.cpp
void PAGE_PitCurvesInit(int8_t arg);
void PAGE_CurvesEvent(void);
void PAGE_ThroHoldInit(int8_t arg);      // throttle_hold_page.cpp
void PAGE_GyroSenseInit(int8_t arg);     // gyro_sense_page.cpp
void PAGE_SwashInit(int8_t arg);         // swash_page.cpp
void PAGE_FailSafeInit(int8_t arg);      // std_channels_page.cpp
void PAGE_SwitchAssignInit(int8_t arg);  // switch_assign_page.cpp
// 13 "Mixer": mixer_page.cpp
void PAGE_MixerInit(int8_t arg);
void PAGE_MixerEvent(void);
void PAGE_MixerExit(void);
// 14 "Model setup": model_page.cpp
void PAGE_ModelInit(int8_t arg);
void PAGE_ModelEvent(void);
void PAGE_ModelExit(void);
// 15 "Timers", 16 "Set permanent timer": timer_page.cpp
void PAGE_TimerInit(int8_t arg);
void PAGE_TimerEvent(void);
void PAGE_TimerExit(void);
void PAGE_SetTimerInit(int8_t arg);
// 17 "Telemetry config": telemconfig_page.cpp
void PAGE_TelemconfigInit(int8_t arg);
void PAGE_TelemconfigEvent(void);
void PAGE_TelemconfigExit(void);
// 18 "Trims": trim_page.cpp
void PAGE_TrimInit(int8_t arg);
void PAGE_TrimEvent(void);
void PAGE_TrimExit(void);
// 19 "Datalog": datalog_page.cpp
void PAGE_DatalogInit(int8_t arg);
void PAGE_DatalogEvent(void);
void PAGE_DatalogExit(void);
// 20 "Main page config": main_layout.cpp
void PAGE_MainLayoutInit(int8_t arg);
void PAGE_MainLayoutEvent(void);
void PAGE_MainLayoutExit(void);
// 21 "Transmitter config": tx_config.cpp
void PAGE_TxConfigureInit(int8_t arg);
void PAGE_TxConfigureEvent(void);
void PAGE_TxConfigureExit(void);
// 22 "Telemetry monitor": telemtest_page.cpp
void PAGE_TelemtestInit(int8_t arg);
void PAGE_TelemtestEvent(void);
// 23 "Channel monitor": chantest_page.cpp
void PAGE_ChantestInit(int8_t arg);
void PAGE_ChantestEvent(void);
void PAGE_ChantestExit(void);
// 24 "Range Test": range_page.cpp
void PAGE_RangeInit(int8_t arg);
void PAGE_RangeExit(void);
// 25 "Scanner": scanner_page.cpp
void PAGE_ScannerInit(int8_t arg);
void PAGE_ScannerEvent(void);
void PAGE_ScannerExit(void);
// 26 "About Orvane": about_page.cpp
void PAGE_AboutInit(int8_t arg);
// 27 "USB": usb_page.cpp
void PAGE_USBInit(int8_t arg);
void PAGE_USBEvent(void);
void PAGE_USBExit(void);
// 28 "Welcome": splash_page.cpp
void PAGE_SplashInit(int8_t arg);
void PAGE_SplashEvent(void);
void PAGE_SplashExit(void);
