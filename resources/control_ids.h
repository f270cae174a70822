// The ids of the main dialog's controls and commands, used by its template and its code.
#pragma once

inline constexpr int IDC_AUTOSTART = 102;       // Auto start box (hidden)
inline constexpr int IDC_HOST = 101;            // host field
inline constexpr int IDC_INTERVAL = 106;        // interval field
inline constexpr int IDC_USER = 107;            // user field
inline constexpr int IDC_USER_LABEL = 108;      // "User to Finger"
inline constexpr int IDC_SENT = 110;            // Sent count
inline constexpr int IDC_RECEIVED = 111;        // Received count
inline constexpr int IDC_ZONE = 112;            // time zone field
inline constexpr int IDC_ZONE_LABEL = 113;      // "Time Zone"
inline constexpr int IDC_TIME_ON_LINE = 114;    // Time on Line
inline constexpr int IDC_MINIMIZE = 116;        // minimise field, setting "GoMin" (hidden)
inline constexpr int IDC_RATE = 117;            // hourly rate field (hidden)
inline constexpr int IDC_ALARM = 118;           // alarm field (hidden)
inline constexpr int IDC_CHARGE = 119;          // Online Charge (hidden)
inline constexpr int IDC_RESULT = 120;          // the result line
inline constexpr int IDC_WINSOCK = 121;         // the socket library's description
inline constexpr int IDC_HITS_ALARM = 130;      // "hits" beside the alarm field
inline constexpr int IDC_HITS_MINIMIZE = 131;   // "hits" beside the minimise field
inline constexpr int IDC_MINIMIZE_LABEL = 132;  // "Minimize at"
inline constexpr int IDC_ALARM_LABEL = 133;     // "Alarm at"
inline constexpr int IDC_RATE_LABEL = 134;      // "Hourly rate"
inline constexpr int IDC_CHARGE_LABEL = 135;    // "Online Charge"

inline constexpr int IDC_HELP = 200;
inline constexpr int IDC_GO = 201;
inline constexpr int IDC_STOP = 202;
inline constexpr int IDC_EXIT = 203;

inline constexpr int IDC_TOVO = 340;
inline constexpr int IDC_DAYTIME = 341;
inline constexpr int IDC_TIME = 342;
inline constexpr int IDC_QUOTE = 343;
inline constexpr int IDC_FINGER = 344;
inline constexpr int IDC_USERS = 345;
