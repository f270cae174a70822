// The main dialog's text fields and the longest text the program takes from each, whether it
// loads the field from the settings file, saves it there or reads it at Go.
#pragma once

#include <algorithm>
#include <iterator>

#include "probes/probe_connection.h"
#include "resources/control_ids.h"

struct FieldLength {
    int field;
    int chars;
};

inline constexpr FieldLength fieldLengths[] = {
    {IDC_HOST, HOST_TEXT_SIZE - 1},  // all that a probe uses
    {IDC_INTERVAL, 19},
    {IDC_USER, 24},
    {IDC_ZONE, 19},
    {IDC_ALARM, 4},
    {IDC_MINIMIZE, 4},
    {IDC_RATE, 5},
};

// The longest text of a field; 0 for a field that is not in the table.
constexpr int FieldChars(int field) {
    for (const FieldLength& length : fieldLengths)
        if (length.field == field) return length.chars;
    return 0;
}

// The longest text of any field.
inline constexpr int LONGEST_FIELD_CHARS =
    std::max_element(std::begin(fieldLengths), std::end(fieldLengths),
                     [](const FieldLength& a, const FieldLength& b) { return a.chars < b.chars; })
        ->chars;
