// Socket error codes in words.
#pragma once

// The text for a socket library error code, in a buffer that the next call overwrites.
const char* WinsockErrorText(short code);
