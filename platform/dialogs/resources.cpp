// The program's resources as the dialog manager finds them: by name for templates, by id for
// strings, in the table the process entry handed over.
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/strings.h"

namespace {

ProgramResources programResources{};

}  // namespace

void UseProgramResources(const ProgramResources& resources) {
    programResources = resources;
}

const DialogTemplate* FindDialogResource(const char* name) {
    if (name == nullptr) return nullptr;
    for (std::size_t i = 0; i < programResources.dialogCount; ++i) {
        const NamedDialogTemplate& named = programResources.dialogs[i];
        if (lstrcmpi(name, named.name) == 0) return named.dialogTemplate;
    }
    return nullptr;
}

const char* FindStringResource(int id) {
    for (std::size_t i = 0; i < programResources.stringCount; ++i) {
        if (programResources.strings[i].id == id) return programResources.strings[i].text;
    }
    return nullptr;
}
