// Any small tree of files, folders, pipes and symbolic links, owned by root, by the user or by
// another user, around a settings file, and a save made as root or as the user: reading never
// waits; a save that fails changes nothing; a save that works went only where a link may lead
// (no link of another user's on the way; through a link of the user's own, only into the
// user's own file and folder), over a regular file of a settings file's size or none, and
// changed nothing but that file (and its own stale temporary file), keeping its owner and mode.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile/file_checks.h"
#include "platform/profile/profile.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t owners[] = {0, 1234, 4321};  // root, the user, another user
constexpr uid_t USER = 1234;
constexpr std::size_t TEXT_SHOWN = 1 << 16;  // longer files are told by size and time

// The tree stands in a folder of the sandbox, so that no link (none holds more than one "..")
// can lead out of the sandbox.
constexpr const char* TREE = "t";
// Where things can stand in the tree; the settings file is config/WENDLE.INI.
const char* const spots[] = {"config",       "config/WENDLE.INI", "config/WENDLE.INI.tmp",
                             "d/WENDLE.INI", "d/WENDLE.INI.tmp",  "d/f",
                             "e/WENDLE.INI"};
// What a link can hold: names relative to the link's folder, or absolute in the tree.
const char* const targets[] = {
    "../d/WENDLE.INI", "../d", "../e",    "WENDLE.INI.tmp", "../d/f", "/d/WENDLE.INI", "f", "d",
    "../config",       ".",    "missing", "../e/WENDLE.INI"};

enum Kind : int { none, file, folder, pipe, link, kinds };

struct Entry {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    ino_t inode;
    std::string body;  // a file's text or size, a link's target
    bool operator==(const Entry&) const = default;
};

using Tree = std::map<std::string, Entry>;

// The sandbox, made at the first use and removed at the exit; its name is kept in an array,
// which no exit handler destroys before the removal runs.
fs::path Top() {
    static char sandbox[] = "/tmp/wendle-fuzz-files-XXXXXX";
    static const bool made = [] {
        if (mkdtemp(sandbox) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(sandbox, ignored);
        });
        return true;
    }();
    return made ? fs::path(sandbox) : fs::path();
}

std::optional<Entry> Look(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    Entry entry{info.st_mode, info.st_uid, info.st_gid, info.st_ino, {}};
    if (S_ISLNK(info.st_mode)) {
        entry.body = fs::read_symlink(path).string();
    } else if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= TEXT_SHOWN) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        entry.body = text.str();
    } else if (S_ISREG(info.st_mode)) {
        entry.body = std::to_string(info.st_size) + "@" + std::to_string(info.st_mtim.tv_nsec);
    }
    return entry;
}

Tree Snapshot() {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(Top()))
        tree[item.path().lexically_relative(Top()).string()] = *Look(item.path());
    return tree;
}

// Where the save of config/WENDLE.INI may go, found on its own: the file, from the sandbox; and
// what the links on the way say about it. Empty when the path leaves the tree or loops.
struct Way {
    std::string file;
    bool othersLink = false;  // a link owned by neither root nor the one saving
    bool ownLink = false;     // a link of the one saving, who is not root
};

std::optional<Way> Follow(uid_t saver) {
    Way way;
    std::vector<std::string> steps = {TREE, "config", "WENDLE.INI"};
    std::vector<std::string> at;  // the folders walked, from the sandbox
    for (int links = 0; !steps.empty();) {
        const std::string step = steps.front();
        steps.erase(steps.begin());
        if (step == "." || step.empty()) continue;
        if (step == "..") {
            if (at.empty()) return std::nullopt;
            at.pop_back();
            continue;
        }
        fs::path here = Top();
        for (const std::string& name : at) here /= name;
        const auto entry = Look(here / step);
        if (entry && S_ISLNK(entry->mode)) {
            if (++links > 40) return std::nullopt;
            way.othersLink = way.othersLink || (entry->uid != 0 && entry->uid != saver);
            way.ownLink = way.ownLink || (entry->uid != 0 && entry->uid == saver);
            std::string target = entry->body;
            if (target.starts_with('/')) {
                if (!target.starts_with(Top().string() + "/")) return std::nullopt;
                target = target.substr(Top().string().size() + 1);
                at.clear();
            }
            std::vector<std::string> more;
            for (const auto& part : fs::path(target)) more.push_back(part.string());
            steps.insert(steps.begin(), more.begin(), more.end());
            continue;
        }
        if (steps.empty()) {
            for (const std::string& name : at) way.file += name + "/";
            way.file += step;
            return way;
        }
        at.push_back(step);
    }
    return std::nullopt;
}

// Puts a thing of the input's choice at the path, in place of what stood there; never opens
// what it did not make itself, so that a pipe cannot make it wait.
void Plant(FuzzedDataProvider& input, const fs::path& path) {
    const int kind = input.ConsumeIntegralInRange<int>(none, kinds - 1);
    const uid_t owner = geteuid() == 0 ? input.PickValueInArray(owners) : geteuid();
    const mode_t mode = input.ConsumeBool() ? 0777 : 0755;
    if (kind == none) return;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    switch (kind) {
        case file: {
            const std::string text = input.ConsumeRandomLengthString(64);
            const int made =
                open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (made < 0) return;
            [[maybe_unused]] const ssize_t written = write(made, text.data(), text.size());
            if (input.ConsumeBool()) [[maybe_unused]]
                const int cut =
                    ftruncate(made, static_cast<off_t>(platform::profile::LARGEST_PROFILE_BYTES +
                                                       input.ConsumeIntegralInRange<int>(-64, 64)));
            close(made);
            break;
        }
        case folder:
            mkdir(path.c_str(), mode);
            break;
        case pipe:
            mkfifo(path.c_str(), mode);
            break;
        default: {
            std::string target = input.PickValueInArray(targets);
            if (target.starts_with('/')) target = (Top() / TREE).string() + target;
            symlink(target.c_str(), path.c_str());
            break;
        }
    }
    lchown(path.c_str(), owner, owner);
    if (kind != link) chmod(path.c_str(), mode);
}

// Saves as the user for its lifetime, when the fuzzer runs as root and the input asks so.
class Saver {
   public:
    explicit Saver(uid_t user) : switched_(user != geteuid()) {
        if (switched_ && (setegid(user) != 0 || seteuid(user) != 0)) std::abort();
    }
    ~Saver() {
        if (switched_ && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
    }
    Saver(const Saver&) = delete;
    Saver& operator=(const Saver&) = delete;

   private:
    bool switched_;
};

// Keeps stderr quiet for its lifetime: the calls tell every refusal there.
class Quiet {
   public:
    Quiet() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~Quiet() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

   private:
    int saved_;
};

void Check(bool condition, const char* fault) {
    if (condition) return;
    std::fprintf(stderr, "profile_file_fuzz: %s\n", fault);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const fs::path sandbox = Top();
    for (const auto& item : fs::directory_iterator(sandbox)) fs::remove_all(item.path());
    chmod(sandbox.c_str(), 0755);
    const fs::path top = sandbox / TREE;
    mkdir(top.c_str(), 0755);
    for (const char* name : {"config", "d", "e"}) {
        mkdir((top / name).c_str(), 0755);
        if (geteuid() == 0) {
            const uid_t owner = input.PickValueInArray(owners);
            chown((top / name).c_str(), owner, owner);
        }
    }
    for (const char* spot : spots)
        if (input.ConsumeBool()) Plant(input, top / spot);
    const uid_t saver = geteuid() == 0 && input.ConsumeBool() ? USER : geteuid();
    const std::string value = input.ConsumeRandomLengthString(32).c_str();

    const Tree before = Snapshot();
    const auto way = Follow(saver);
    const std::string path = (top / "config/WENDLE.INI").string();
    BOOL saved = FALSE;
    {
        const Quiet quiet;
        const Saver as(saver);
        char read[64];
        GetPrivateProfileString("Default", "Host", "", read, sizeof read, path.c_str());
        saved = WritePrivateProfileString("Default", "Host", value.c_str(), path.c_str());
    }
    Tree after = Snapshot();
    // Whether the file's own stale temporary file of the one saving stood there: a save may
    // take it away, even one that fails later.
    const auto stale = [&](const std::string& file) {
        const auto left = before.find(file + ".tmp");
        return left != before.end() && left->second.uid == saver &&
               (S_ISREG(left->second.mode) || S_ISLNK(left->second.mode));
    };
    if (way && stale(way->file) && !after.contains(way->file + ".tmp"))
        after[way->file + ".tmp"] = before.at(way->file + ".tmp");
    if (!saved) {
        Check(after == before, "a save that failed changed the tree");
        return 0;
    }

    // Saved: only where the links allow, over a settings file or none.
    Check(way.has_value() && !way->othersLink, "a save went through another user's link");
    const auto old = before.find(way->file);
    const fs::path folder = fs::path(way->file).parent_path();
    if (way->ownLink) {
        Check(old == before.end() || old->second.uid == saver,
              "a link of the user's own led a save to another user's file");
        Check(Look(sandbox / folder)->uid == saver,
              "a link of the user's own led a save into another user's folder");
    }
    const auto now = after.find(way->file);
    Check(now != after.end() && S_ISREG(now->second.mode), "the save left no regular file");
    if (old != before.end()) {
        Check(S_ISREG(old->second.mode), "a save went over what is no regular file");
        Check(now->second.mode == old->second.mode, "the saved file lost its mode");
        // Only root can give a file away; anyone else's save of another's file is theirs.
        if (saver == 0 || old->second.uid == saver)
            Check(now->second.uid == old->second.uid && now->second.gid == old->second.gid,
                  "the saved file lost its owner");
        else
            Check(now->second.uid == saver, "the saved file went to a third user");
    }
    // Nothing else changed.
    after.erase(way->file);
    Tree rest = before;
    rest.erase(way->file);
    Check(after == rest, "a save changed more than its file");
    return 0;
}
