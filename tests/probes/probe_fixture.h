// What every socket test of the probes stands on: the socket library started, the stand-in
// main dialog, and the clock recorder in place of the computer's clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sockets/winsock.h"
#include "platform/system/seams.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "resources/control_ids.h"
#include "support/loopback_server.h"
#include "support/program/probe_dialog.h"

class ProbeTest : public ::testing::Test {
   protected:
    void SetUp() override {
        platform::testing::SetClockRecorder([this](std::int64_t instant) {
            clockSettings.push_back(instant);
            return clockAnswer;
        });
        ASSERT_EQ(WSAStartup(0x0101, &wsaData), 0);
    }
    void TearDown() override { WSACleanup(); }

    std::string resultLine() const { return dialog.text(IDC_RESULT); }

    WSADATA wsaData{};
    testsupport::ProbeDialog dialog;
    std::vector<std::int64_t> clockSettings;
    int clockAnswer = 0;
};

inline constexpr const char* LOOPBACK = "127.0.0.1";
