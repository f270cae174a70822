// The registered classes: a few names, looked up when a dialog is built.
#include "platform/dialogs/control_classes.h"

#include <string>
#include <vector>

#include "platform/dialogs/control_look.h"
#include "platform/windows/strings.h"

namespace platform {
namespace {

struct ControlClass {
    std::string name;
    ControlMaker make;
};

struct DialogClass {
    std::string name;
    QColor face;
};

struct Classes {
    std::vector<ControlClass> controls;
    std::vector<DialogClass> dialogs;
};

Classes& classes() {
    static Classes registered;
    return registered;
}

template <typename Entry>
Entry* Find(std::vector<Entry>& entries, const char* name) {
    for (Entry& entry : entries)
        if (name != nullptr && lstrcmpi(entry.name.c_str(), name) == 0) return &entry;
    return nullptr;
}

}  // namespace

void RegisterControlClass(const char* name, ControlMaker make) {
    if (ControlClass* known = Find(classes().controls, name)) {
        known->make = make;
        return;
    }
    classes().controls.push_back({name, make});
}

void RegisterDialogClass(const char* name, const QColor& face) {
    if (DialogClass* known = Find(classes().dialogs, name)) {
        known->face = face;
        return;
    }
    classes().dialogs.push_back({name, face});
}

ControlMaker FindControlClass(const char* name) {
    const ControlClass* known = Find(classes().controls, name);
    return known != nullptr ? known->make : nullptr;
}

QColor DialogClassFace(const char* name) {
    const DialogClass* known = Find(classes().dialogs, name);
    return known != nullptr ? known->face : plainFace;
}

}  // namespace platform
