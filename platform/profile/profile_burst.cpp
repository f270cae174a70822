// One read and one replace per file for all the profile calls made while a message is
// handled, so that a group of writes (Exit's eight keys) reaches the disk whole or not at
// all, and a large file is parsed once, not once per key.
#include "platform/profile/detail/profile_burst.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "platform/profile/detail/profile_file.h"
#include "platform/windows/application.h"
#include "platform/windows/messages.h"

namespace platform::profile {
namespace {

struct OpenFile {
    std::optional<ProfileText> text;  // nothing when it could not be used
    std::optional<FileStamp> read;    // the file as read; nothing when there was none
    std::vector<ProfileEdit> edits;   // every write of the burst, in the order made
    std::string problem;              // why not
    bool changed = false;
    bool failureTold = false;
    bool foldersMade = false;
};

void Tell(const char* doing, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "%s: cannot %s %s: %s\n", ApplicationName().c_str(), doing, path.c_str(),
                 reason.c_str());
}

class Burst {
   public:
    Burst() = default;
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;
    // A write still waiting when the process exits reaches the file all the same.
    ~Burst() { save(); }

    OpenFile& opened(const std::string& fileName, bool forWriting) {
        if (!open_) {
            open_ = true;
            endsWithMessage_ = AtEndOfMessage([this] { save(); });
        }
        const std::string path = ProfilePath(fileName);
        auto [place, isNew] = files_.try_emplace(path);
        OpenFile& file = place->second;
        if (forWriting && !file.foldersMade) {
            file.foldersMade = true;
            MakeProfileFolders(fileName);
        }
        if (isNew) {
            if (auto read = ReadProfileFile(path, &file.problem)) {
                file.text.emplace(std::move(read->text));
                file.read = read->stamp;
            } else if (!forWriting) {
                Tell("read", path, file.problem);
            }
        }
        // A file that cannot be used is never replaced: the write could not see what it held.
        if (!file.text && forWriting && !file.failureTold) {
            file.failureTold = true;
            Tell("save", path, file.problem);
        }
        return file;
    }

    bool write(const std::string& fileName, const ProfileEdit& edit) {
        OpenFile& file = opened(fileName, true);
        if (!file.text) return false;
        if (file.text->apply(edit)) file.changed = true;
        // Kept even when it changed nothing here: the file another writer leaves may differ.
        file.edits.push_back(edit);
        return true;
    }

    bool endCall() { return endsWithMessage_ || save(); }

    bool save() {
        std::string failure;
        const auto failed = [&](const std::string& path, const std::string& reason) {
            if (failure.empty()) failure = path + "\n" + reason;
        };
        bool attempted = false;
        for (auto& entry : files_) {
            // Named rather than bound: a lambda below captures the file.
            const std::string& path = entry.first;
            auto& file = entry.second;
            attempted = attempted || file.changed || file.failureTold;
            if (file.failureTold) failed(path, file.problem);
            if (!file.changed || !file.text) continue;
            const auto writesMadeIn = [&file](std::string current) {
                ProfileText text(std::move(current));
                for (const ProfileEdit& edit : file.edits) text.apply(edit);
                return text.text();
            };
            if (const auto reason =
                    ReplaceProfileFile(path, file.read, file.text->text(), writesMadeIn)) {
                Tell("save", path, *reason);
                failed(path, *reason);
            }
        }
        if (attempted) lastFailure_ = failure;
        files_.clear();
        open_ = false;
        endsWithMessage_ = false;
        return failure.empty();
    }

    const std::string& lastFailure() const { return lastFailure_; }

   private:
    std::map<std::string, OpenFile> files_;
    bool open_ = false;
    bool endsWithMessage_ = false;
    std::string lastFailure_;
};

Burst& CurrentBurst() {
    static Burst burst;
    return burst;
}

}  // namespace

const ProfileText* BurstText(const std::string& fileName) {
    const OpenFile& file = CurrentBurst().opened(fileName, false);
    return file.text ? &*file.text : nullptr;
}

bool BurstWrite(const std::string& fileName, const ProfileEdit& edit) {
    return CurrentBurst().write(fileName, edit);
}

bool EndCall() {
    return CurrentBurst().endCall();
}

bool SaveProfileWrites() {
    return CurrentBurst().save();
}

const std::string& LastSaveFailure() {
    return CurrentBurst().lastFailure();
}

}  // namespace platform::profile
