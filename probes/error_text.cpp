// Socket error codes in words: the codes of the Windows Sockets 1.1 list by their texts,
// every other code by its number alone.
#include "probes/error_text.h"

#include "platform/windows/strings.h"

namespace {

// Turns a socket error code into a message by searching a fixed table from the top and formatting
// the match, or a fallback with the bare number, into one static buffer. Since all calls share
// that buffer, two results used in one expression would both read as the later one. The search
// needs no order among the rows, and with a duplicate code the first row would win.
struct ErrorEntry {
    short code;
    const char* text;
};

// The program's own wording, spelling included.
const ErrorEntry errorTexts[] = {
    {10004, "BLOCKING CALL CANCELED"},
    {10009, "BAD FAMILY"},
    {10013, "INVALID ACCESS ATTEMPT"},
    {10014, "PARAMETER FAULT"},
    {10022, "INVALID OPERATION"},
    {10024, "NO MORE FILE HANDLES"},
    {10035, "OPERATION WOULD BLOCK"},
    {10036, "BLOCKING CALL IN PROGRESS"},
    {10037, "ALREADY COMPLETE"},
    {10038, "DESCRIPTOR NOT A SOCKET"},
    {10039, "DEST. ADDRESS REQUIRED"},
    {10040, "MESSAGE TO LONG"},
    {10041, "BAD PROTOCOL TYPE FOR SOCKET"},
    {10042, "PROTOCOL NOT AVAILABLE"},
    {10043, "PROTOCOL NOT SUPPORTED"},
    {10044, "SOCKET TYPE NOT SUPPORTED"},
    {10045, "OPERATION NOT SUPPORTED ON SOCKET"},
    {10046, "PROTCOL FAM NOT SUPPORTED"},
    {10047, "ADDR FAM NOT SUPPORTED BY PROTOCOL FAM"},
    {10048, "ADDRESS ALREADY IN USE"},
    {10049, "CAN'T ASSIGN REQUESTED ADDRESS"},
    {10050, "NETWORK IS DOWN!!!"},
    {10051, "NETWORK UNREACHABLE"},
    {10052, "NETWORK DROPPED CONN. ON RESET"},
    {10053, "CONNECTION ABORTED"},
    {10054, "CONNECTION RESET BY HOST"},
    {10055, "NO BUFFER SPACE"},
    {10056, "SOCKET ALREADY CONNECTED"},
    {10057, "SOCKET NOT CONNECTED"},
    {10058, "CAN'T SEND AFTER SOCKET IS SHUTDOWN"},
    {10059, "TOO MANY REFS"},
    {10060, "CONNECTION TIMED OUT"},
    {10061, "CONNECTION REFUSED BY HOST"},
    {10062, "IN LOOP"},
    {10063, "NAME TOO LONG"},
    {10064, "HOST IS DOWN"},
    {10065, "NO ROUTE TO HOST"},
    {10066, "DIR NOT EMPTY"},
    {10067, "TOO MANY PROCESSES"},
    {10068, "TOO MANY USERS"},
    {10069, "DISK QUOTA EXCEEDED"},
    {10070, "NO FILE SYSTEM"},
    {10071, "ITEM IS NOT LOCAL TO HOST"},
    {10091, "NETWORK SUBSYS NOT USABLE"},
    {10092, "VERSION NOT SUPPORTED"},
    {10093, "WSASTARTUP NOT PERFORMED YET"},
    {11001, "HOST NOT FOUND"},
    {11002, "TRY AGAIN...."},
    {11003, "NON-RECOVERABLE ERROR"},
    {11004, "NO DATA OF REQUESTED TYPE"},
};
// Adding or dropping a row stops the build until this count is changed too.
static_assert(sizeof errorTexts / sizeof errorTexts[0] == 50);

// The longest text (code 10047) has 59 characters.
constexpr int ERROR_TEXT_SIZE = 120;
char errorText[ERROR_TEXT_SIZE];

}  // namespace

const char* WinsockErrorText(short code) {
    for (const ErrorEntry& entry : errorTexts) {
        if (entry.code == code) {
            // Code 10061 gives "Winsock error #10061 CONNECTION REFUSED BY HOST"; the short widens
            // to int in the call, as %d expects.
            wsprintf(errorText, "Winsock error #%d %s", code, entry.text);
            return errorText;
        }
    }
    // Reached for 0 and negative codes as well; the longest result, for -32768, has 29 characters.
    wsprintf(errorText, "UnDoc'd Winsock error #%d", code);
    return errorText;
}
