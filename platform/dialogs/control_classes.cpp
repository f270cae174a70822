// The registered classes: a few names, looked up when a dialog is built.
#include "platform/dialogs/control_classes.h"

#include <QString>
#include <vector>

#include "platform/dialogs/control_look.h"

namespace platform {
namespace {

bool SameName(const QString& registered, const char* name) {
    return name != nullptr && registered.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

struct ControlClass {
    QString name;
    ControlMaker make;
};

struct DialogClass {
    QString name;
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
        if (SameName(entry.name, name)) return &entry;
    return nullptr;
}

}  // namespace

void RegisterControlClass(const char* name, ControlMaker make) {
    if (ControlClass* known = Find(classes().controls, name)) {
        known->make = make;
        return;
    }
    classes().controls.push_back({QString::fromLatin1(name), make});
}

void RegisterDialogClass(const char* name, const QColor& face) {
    if (DialogClass* known = Find(classes().dialogs, name)) {
        known->face = face;
        return;
    }
    classes().dialogs.push_back({QString::fromLatin1(name), face});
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
