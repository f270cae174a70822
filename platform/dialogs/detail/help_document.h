// The help window's page: a document that a screen reader reads with the caret, line by line
// or all at once; Tab and Shift+Tab go from link to link, and Enter follows one, the caret
// going with it to the place the link names.
#pragma once

#include <QTextBrowser>

#include "platform/dialogs/accessible_control.h"

namespace platform {

class HelpDocument : public QTextBrowser, public AccessibleControl {
   public:
    explicit HelpDocument(QWidget* parent);
    QAccessibleInterface* makeAccessibleInterface() override;

   protected:
    bool focusNextPrevChild(bool next) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
};

}  // namespace platform
