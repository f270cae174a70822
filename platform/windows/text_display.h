// How the bytes of a window text become the characters and lines a person sees: a text from a
// remote server is shown as the bytes it is, never interpreted as markup.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace platform {

// Bytes that are valid UTF-8 decode as UTF-8, and so do bytes that are UTF-8 but for one
// character cut off at their end, which shows as U+FFFD, when a character of more than one byte
// shows the text to be UTF-8; any other byte string is one character a byte (Latin-1).
QString DecodeWindowText(std::string_view bytes);

// A text given as bytes and shown as characters, which a person may then change. Read back
// while it shows what it was given, it gives exactly the bytes it was given. Once changed, the
// characters left alone at either end keep their bytes and the new ones take the text's
// encoding: a Latin-1 text stays Latin-1 while Latin-1 holds every character it shows, and
// becomes UTF-8 as a whole when it does not.
class EditedText {
   public:
    explicit EditedText(std::string_view given = {});
    const QString& shown() const { return shown_; }
    std::string bytes(const QString& now) const;

   private:
    std::string given_;
    QString shown_;
};

// The lines of a text as a person reads them: each of CR LF, LF CR, LF and CR is one line
// break; other control characters and the bidirectional formatting characters are shown as
// visible symbols and never take effect.
QStringList DisplayLines(std::string_view bytes);

// Copies at most size - 1 bytes and a terminator, never cutting a UTF-8 character in half;
// answers the number of bytes copied.
int CopyWindowText(std::string_view text, char* buffer, int size);

}  // namespace platform
