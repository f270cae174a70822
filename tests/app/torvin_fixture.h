// The main dialog opened modelessly from its template, with its settings file in a
// directory of the test's own, and the texts and settings a test looks at.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/main_dialog.h"
#include "app/probe_cycle.h"
#include "app/wendle.h"
#include "platform/windows/testing/hooks.h"
#include "platform/windows/window_system.h"
#include "probes/dialog_state.h"
#include "probes/probe_connection.h"
#include "resources/control_ids.h"
#include "support/loopback_server.h"

namespace apptest {

using Entries = std::vector<std::pair<std::string, std::string>>;

// The value of a key, matched without regard to case, or "<missing>".
std::string ValueOf(const Entries& entries, const std::string& key);
int CountOf(const Entries& entries, const std::string& key);

class TorvinTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the settings file before the dialog opens.
    void WriteSettings(const std::string& text) const;
    // The entries of section "Default" as the file holds them, keys in their own case.
    Entries Settings() const;
    bool SettingsFileExists() const;

    // Opens the dialog and lets the service command it posts run.
    void Open();
    // Opens the dialog probing 127.0.0.1, where a listener on port 23 accepts Tovo probes.
    void OpenWithTovoListener();
    std::string Text(int id) const;
    void SetText(int id, const char* text) const;
    BOOL Command(int id) const;
    bool Checked(int id) const;
    bool Visible(int id) const;
    // Selects a service as a click does: the button checks itself, then sends its command.
    void Select(int id) const;
    // Go, with the cycle then driven by the test: the real timer is stopped and the first
    // tick, which Go posts, has run.
    void GoByHand() const;

    QTemporaryDir directory;
    HWND dialog = 0;
    std::unique_ptr<testsupport::LoopbackServer> tovoListener;
};

// The same, with every setting of the clock refused (EPERM) as in the namespace, so that a Time
// reply's line reads the same wherever the test runs.
class TorvinClockRefused : public TorvinTest {
   protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace apptest
