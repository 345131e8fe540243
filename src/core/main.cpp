#include "core/main.h"

#include "config/display.h"
#include "config/language.h"
#include "config/model.h"
#include "config/tx.h"
#include "core/autodimmer.h"
#include "core/battery.h"
#include "core/buttons.h"
#include "core/misc.h"
#include "core/music.h"
#include "gfx/lcd_gfx.h"
#include "gfx/lcd_image.h"
#include "gfx/lcd_string.h"
#include "gui/gui.h"
#include "host/clock.h"
#include "host/host.h"
#include "host/inputs.h"
#include "host/lcd.h"
#include "host/power.h"
#include "host/sound.h"
#include "host/stubs.h"
#include "host/fs.h"
#include "mixer/inputs.h"
#include "mixer/mixer.h"
#include "pages/dialogs.h"
#include "pages/pages.h"
#include "protocol/protocol.h"
#include "telemetry/datalog.h"
#include "telemetry/telemetry.h"
#include "telemetry/timer.h"

volatile uint8_t priority_ready;

namespace {
constexpr uint8_t bit(uint8_t flag) { return static_cast<uint8_t>(1 << flag); }

void clear_flag(uint8_t flag) {
    __atomic_and_fetch(&priority_ready, static_cast<uint8_t>(~bit(flag)), __ATOMIC_SEQ_CST);
}

bool flag_set(uint8_t flag) { return __atomic_load_n(&priority_ready, __ATOMIC_SEQ_CST) & bit(flag); }

constexpr uint32_t BUTTON_ENTER_BIT = 1u << 12;
constexpr uint32_t SHUTDOWN_TUNE_MS = 700;
}  // namespace

void Init(void) {
    PWR_Init();
    CLOCK_Init();
    UART_Initialize();
    Initialize_ButtonMatrix();
    SPIFlash_Init();
    LCD_Init();
    CHAN_Init();
    SPITouch_Init();
    SOUND_Init();
    BACKLIGHT_Init();
    BACKLIGHT_Brightness(1);
    AUTODIMMER_Init();
    SPI_FlashBlockWriteEnable(1);
    PPMin_TIM_Init();
}

void medium_priority_cb(void) { MIXER_CalcChannels(); }

void firmware_main(void) {
    Init();
    if (PWR_CheckPowerSwitch()) PWR_Shutdown();
    LCD_Clear(0);

    if ((ScanButtons() & BUTTON_ENTER_BIT) || !FS_Mount()) {
        LCD_DrawUSBLogo(HOST_LCD_WIDTH, HOST_LCD_HEIGHT);
        // Shown at once: nothing else repaints the screen while USB mode waits.
        LCD_ForceUpdate();
        USB_Connect();
        LCD_Clear(0);
        FS_Mount();
    }

    CONFIG_LoadTx();
    SPI_ProtoInit();
    CONFIG_ReadDisplay();
    CONFIG_ReadModel(CONFIG_GetCurrentModel());
    CONFIG_ReadLang(Transmitter.language);
    BACKLIGHT_Brightness(Transmitter.brightness);
    LCD_Contrast(Transmitter.contrast);
    LCD_SetFont(Display.label[LABEL_DEFAULT].font);
    LCD_SetFontColor(Display.label[LABEL_DEFAULT].font_color);
    MUSIC_Play(MUSIC_STARTUP);
    GUI_HandleButtons(1);
    MIXER_Init();
    PAGE_Init();
    CLOCK_StartWatchdog();
    DATALOG_Init();

    priority_ready = 0;
    CLOCK_SetMsecCallback(PRIORITY_LOW, 100);
    CLOCK_SetMsecCallback(PRIORITY_MEDIUM, 5);
    // The first 100 ms tick; its flag stays set so the first pass runs the 100 ms tasks.
    // A long wait feeds the watchdog, whose first feed places the sticks at their start positions:
    // the protocol that starts next then sees them there (a bind that watches the sticks would
    // otherwise take their placement for the pilot moving them).
    while (!flag_set(PRIORITY_LOW)) {
        CLOCK_ResetWatchdog();
        CLOCK_BusyWait();
    }

    PROTOCOL_InitModules();
    GUI_DrawScreen();

    for (;;) {
        if (__atomic_load_n(&priority_ready, __ATOMIC_SEQ_CST)) EventLoop();
        PWR_Sleep();
    }
}

void EventLoop(void) {
    CLOCK_ResetWatchdog();
    clear_flag(PRIORITY_MEDIUM);

    if (PWR_CheckPowerSwitch()) {
        bool saved = true;
        if (!(BATTERY_Check() & BATTERY_CRITICAL)) {
            PAGE_Test();
            CONFIG_SaveModelIfNeeded();
            CONFIG_SaveTxIfNeeded();
            saved = !CONFIG_IsModelChanged() && !CONFIG_IsTxChanged();
        }
        // A save that failed: the pilot decides whether to switch off without it. The question
        // holds the request; a second power press while it is shown switches off.
        if (saved || !PAGE_AskPowerOff()) PowerOff();
        PWR_CancelPowerSwitch();
    }

    BUTTON_Handler();
    TOUCH_Handler();
    INPUT_CheckChanges();

    if (flag_set(PRIORITY_LOW)) {
        clear_flag(PRIORITY_LOW);
        PAGE_Event();
        PROTOCOL_CheckDialogs();
        PAGE_CheckReports();
        TIMER_Update();
        TELEMETRY_Alarm();
        BATTERY_Check();
        AUTODIMMER_Update();
        DATALOG_Update();
        GUI_RefreshScreen();
    }
}

void PowerOff(void) {
    if (Transmitter.music_shutdown) {
        MUSIC_Play(MUSIC_SHUTDOWN);
        const uint32_t start = CLOCK_getms();
        // Measured as a difference, so that a wrap of the millisecond count does not cut it short.
        while (CLOCK_getms() - start < SHUTDOWN_TUNE_MS) CLOCK_BusyWait();
    }
    PWR_Shutdown();
}

void close_window(void) {
    tfp_snprintf(tempstring, sizeof tempstring, "%s && %s\n", _tr("Save"), _tr("Exit"));
    if (HOST_Choice("", tempstring, _tr("Exit")) == 0) {
        CONFIG_SaveModelIfNeeded();
        CONFIG_SaveTxIfNeeded();
        // A save that failed keeps the changes in memory: the pilot may go back to the
        // transmitter rather than lose them.
        if ((CONFIG_IsModelChanged() || CONFIG_IsTxChanged()) &&
            HOST_Choice(_tr("Saving failed!"), _tr("Exit"), _tr("Cancel")) == 1)
            return;
    }
    HOST_Exit(0);
}
