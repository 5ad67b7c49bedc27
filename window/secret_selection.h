// Marks every clipboard and X selection the program fills as secret.
#pragma once

#include <QObject>

namespace kelvaro {

// Whenever the program becomes the owner of the clipboard or of the X PRIMARY
// selection (a field's own copy or cut, a double click, drag or Ctrl+A that
// selects text), the data it offers gains `x-kde-passwordManagerHint: secret`
// beside its text, so that clipboard managers that honour the hint keep no
// history of it. The text itself is unchanged: pasting, and middle-click
// pasting a selection, work as before. Every field of the window holds a
// password or a keyword, so everything the program offers is marked.
class SecretSelections : public QObject {
    Q_OBJECT
public:
    explicit SecretSelections(QObject* parent);
};

}  // namespace kelvaro
