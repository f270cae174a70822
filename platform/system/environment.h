// The program's own environment.
#pragma once

// Installs "NAME=value", replacing an earlier value of NAME. Answers 0 on success.
int PutEnvironment(const char* entry);
// Removes NAME from the environment.
void RemoveEnvironment(const char* name);
// The value of NAME, or null when it is absent.
const char* GetEnvironment(const char* name);
