// The configuration file.
#pragma once

void read_config(const char* name);
void write_config(const char* name);
