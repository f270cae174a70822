// One read and one replace per file for all the profile calls made while a message is
// handled, so that a group of writes (Exit's eight keys) reaches the disk whole or not at
// all, and a large file is parsed once, not once per key.
#include "platform/profile/profile_burst.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "platform/profile/profile_file.h"
#include "platform/windows/messages.h"

namespace platform::profile {
namespace {

struct OpenFile {
    std::optional<ProfileText> text;  // nothing when it could not be read
    int readError = 0;
    bool changed = false;
    bool failureTold = false;
};

void TellFailedSave(const std::string& path, int error) {
    std::fprintf(stderr, "Wendle16: cannot save %s: %s\n", path.c_str(), std::strerror(error));
}

class Burst {
   public:
    Burst() = default;
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;
    // A write still waiting when the process exits reaches the file all the same.
    ~Burst() { save(); }

    ProfileText* text(const std::string& path, bool forWriting) {
        if (!open_) {
            open_ = true;
            endsWithMessage_ = AtEndOfMessage([this] { save(); });
        }
        auto [place, isNew] = files_.try_emplace(path);
        OpenFile& file = place->second;
        if (isNew) {
            if (auto read = ReadProfileFile(path, &file.readError))
                file.text.emplace(std::move(*read));
        }
        // A file that cannot be read is never replaced: the write could not see what it held.
        if (!file.text && forWriting && !file.failureTold) {
            file.failureTold = true;
            TellFailedSave(path, file.readError);
        }
        return file.text ? &*file.text : nullptr;
    }

    void markChanged(const std::string& path) { files_[path].changed = true; }

    bool endCall() { return endsWithMessage_ || save(); }

    bool save() {
        bool saved = true;
        for (auto& [path, file] : files_) {
            if (file.failureTold) saved = false;
            if (!file.changed || !file.text) continue;
            if (const int error = ReplaceProfileFile(path, file.text->text()); error != 0) {
                TellFailedSave(path, error);
                saved = false;
            }
        }
        files_.clear();
        open_ = false;
        endsWithMessage_ = false;
        return saved;
    }

   private:
    std::map<std::string, OpenFile> files_;
    bool open_ = false;
    bool endsWithMessage_ = false;
};

Burst& CurrentBurst() {
    static Burst burst;
    return burst;
}

}  // namespace

ProfileText* BurstText(const std::string& path, bool forWriting) {
    return CurrentBurst().text(path, forWriting);
}

void MarkChanged(const std::string& path) {
    CurrentBurst().markChanged(path);
}

bool EndCall() {
    return CurrentBurst().endCall();
}

bool SaveProfileWrites() {
    return CurrentBurst().save();
}

}  // namespace platform::profile
