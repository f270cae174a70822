// Bytes stay bytes through the program: a setting read from the file is saved at Exit, sent to
// a server and shown in the result line as the very bytes it was, whatever they are.
#include <QDir>
#include <QFile>
#include <ostream>
#include <string>
#include <vector>

#include "platform/windows/testing/hooks.h"
#include "torvin_fixture.h"

namespace apptest {
namespace {

struct BytesCase {
    const char* name;
    std::string bytes;  // at most the user field's 24
};

void PrintTo(const BytesCase& row, std::ostream* out) {
    *out << row.name;
}

class FieldBytes : public TorvinTest, public ::testing::WithParamInterface<BytesCase> {
   protected:
    // The value of a key as the bytes of the file hold it.
    std::string SavedBytes(const std::string& key) const {
        QFile file(QDir(directory.path()).filePath("WENDLE.INI"));
        if (!file.open(QIODevice::ReadOnly)) return "<no file>";
        for (QByteArray line : file.readAll().split('\n')) {
            if (line.endsWith('\r')) line.chop(1);
            if (line.startsWith(QByteArray::fromStdString(key + "=")))
                return line.mid(static_cast<qsizetype>(key.size()) + 1).toStdString();
        }
        return "<missing>";
    }
};

TEST_P(FieldBytes, AreSavedAtExitAsTheyWereRead) {
    const std::string& bytes = GetParam().bytes;
    WriteSettings("[Default]\r\nHost=" + bytes + "\r\nUser=" + bytes + "\r\nTZ=" + bytes + "\r\n");
    Open();
    Command(IDC_EXIT);
    for (const char* key : {"Host", "User", "TZ"}) EXPECT_EQ(SavedBytes(key), bytes) << key;
}

TEST_P(FieldBytes, AreSentAndShownAsTheyWereRead) {
    const std::string& bytes = GetParam().bytes;
    const testsupport::LoopbackServer finger(testsupport::FINGER_PORT,
                                             testsupport::Behaviour::ReadLineThenAnswer(bytes));
    ASSERT_TRUE(finger.listening()) << finger.error();
    WriteSettings("[Default]\r\nHost=127.0.0.1\r\nUser=" + bytes + "\r\n");
    Open();
    Select(IDC_FINGER);
    GoByHand();
    ASSERT_TRUE(platform::testing::ProcessMessagesUntil(
        [&] { return fingerPending == 0 && finger.finishedCount() == 1; }));
    EXPECT_EQ(finger.lines(), std::vector<std::string>{bytes + "\r\n"});
    EXPECT_EQ(Text(IDC_RESULT), "Fingered 127.0.0.1, got " + bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldBytes,
                         ::testing::Values(BytesCase{"Ascii", "wendle"},
                                           BytesCase{"Utf8", "Jos\xC3\xA9"},
                                           BytesCase{"Latin1", "Jos\xE9"},
                                           BytesCase{"InvalidUtf8", "\xC3\x28\xFF\xFE"},
                                           BytesCase{"Utf8CutAtTheEnd", "\xC3\xA9\xE2\x82"},
                                           BytesCase{"ControlBytes", "a\x01\x1B[31m\x7F\tb"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace apptest
