// The registered classes: a few names, looked up when a dialog is built.
#include "platform/dialogs/control_classes.h"

#include <string>
#include <vector>

#include "platform/dialogs/control_look.h"
#include "platform/windows/strings.h"

namespace platform {
namespace {

// A class's name and what it is known by: the maker of its controls, or a dialog's face.
template <typename Value>
struct Class {
    std::string name;
    Value value;
};

using ControlClass = Class<ControlMaker>;
using DialogClass = Class<QColor>;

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

// A name registered again takes the new value.
template <typename Value>
void Register(std::vector<Class<Value>>& entries, const char* name, const Value& value) {
    if (Class<Value>* known = Find(entries, name)) {
        known->value = value;
        return;
    }
    entries.push_back({name, value});
}

}  // namespace

void RegisterControlClass(const char* name, ControlMaker make) {
    Register(classes().controls, name, make);
}

void RegisterDialogClass(const char* name, const QColor& face) {
    Register(classes().dialogs, name, face);
}

ControlMaker FindControlClass(const char* name) {
    const ControlClass* known = Find(classes().controls, name);
    return known != nullptr ? known->value : nullptr;
}

QColor DialogClassFace(const char* name) {
    const DialogClass* known = Find(classes().dialogs, name);
    return known != nullptr ? known->value : plainFace;
}

}  // namespace platform
