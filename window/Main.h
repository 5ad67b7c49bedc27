// The main window: its layout comes from Main.ui; its handlers read the
// controls, ask the engine and write every result back.
#pragma once

#include <QWidget>
#include <memory>

#include <string>

#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace Ui {
class TForm1;
}

namespace kelvaro {

class HintSwitch;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(PwdEngine& engine, QWidget* parent = nullptr);
    ~TForm1() override;

    bool hintsOn() const;

public slots:
    void btnImagePwdClick();
    void btnRandomPwdClick();
    void btnCopyImgPwdClick();
    void btnCopyRandomPwdClick();
    void edtImgPwdClick();
    void edtRandomPwdClick();
    void chkToolTipClick();
    void btnEndClick();

private:
    PwdSettings readSettings(const std::string& lengthText) const;
    void writeDigitsSwitch(bool digits);

    std::unique_ptr<Ui::TForm1> ui;
    PwdEngine& engine_;
    HintSwitch* hints_;
};

}  // namespace kelvaro
