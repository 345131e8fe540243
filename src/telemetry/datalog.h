// The data logger (datalog.bin).
#pragma once

void DATALOG_Init(void);
void DATALOG_Update(void);
