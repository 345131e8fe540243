// The protocols' option tables (layout in protocol.h: groups of a name and its values, each ended
// by a null, the table by an empty group). Shared by the protocols, the option screen and the
// model file.
#pragma once

extern const char *const devo_opts[];
extern const char *const wk2601_opts[];
extern const char *const dsm_opts[];
extern const char *const wfly_opts[];
extern const char *const flysky_opts[];
extern const char *const afhds2a_opts[];
extern const char *const hubsan4_opts[];
extern const char *const joysway_opts[];
extern const char *const bugs3_opts[];
extern const char *const frsky_opts[];    // two-way FrSky
extern const char *const frskyv8_opts[];  // one-way FrSky (Frsky-V8)
extern const char *const frskyx_opts[];
extern const char *const SFHSS_opts[];
extern const char *const corona_opts[];
extern const char *const hitec_opts[];
extern const char *const e010_opts[];
extern const char *const v202_opts[];
extern const char *const slt_opts[];
extern const char *const hisky_opts[];
extern const char *const yd717_opts[];
extern const char *const symax_opts[];
extern const char *const cflie_opts[];
extern const char *const KN_PROTOCOL_OPTIONS[];
extern const char *const ESKY2_PROTOCOL_OPTIONS[];
extern const char *const cx10_opts[];
extern const char *const cg023_opts[];
extern const char *const hontai_opts[];
extern const char *const fy326_opts[];
extern const char *const bay_opts[];
extern const char *const h8_3d_opts[];
extern const char *const mjxq_opts[];
extern const char *const mt99xx_opts[];
extern const char *const fq777_opts[];
extern const char *const inav_opts[];
extern const char *const q303_opts[];
extern const char *const bugs3mini_opts[];
extern const char *const loli_opts[];
extern const char *const ppm_opts[];
