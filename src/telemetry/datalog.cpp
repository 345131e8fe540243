#include "telemetry/datalog.h"

// The data logger arrives with its screen; until then nothing is logged.
void DATALOG_Init(void) {}
void DATALOG_Update(void) {}
