// TMainForm: captions. The editor keeps the text; the window draws it on the
// worker and turns the picture into a layer centred in what the user sees.
#include <QPointer>
#include <QScrollBar>

#include "core/commands/Caption.h"
#include "core/commands/PreviewSession.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

// "Добавить надпись" ("Изображение", the panel "Изображение" and the tool bar): the caption editor.
void TMainForm::N33Click() {
    if (doc_.canvasEmpty()) return;
    if (!d_->texter) {
        d_->texter = new TTexter(this);
        d_->texter->makeCaptionLayer = [this] { return MakeCaptionLayer(); };
        d_->texter->removePreview = [this] {
            if (d_->captionSession) d_->captionSession->Restore();
        };
    }
    PreviewSession session(doc_, PreviewSession::NewLayer{}, "Надпись");
    struct Opening {
        PreviewSession*& current;
        ~Opening() { current = nullptr; }
    } opening{d_->captionSession};
    d_->captionSession = &session;
    d_->texter->exec();
    // OK, and closing by the title bar, leave the caption shown last; "Отмена" has taken it away.
    session.KeepLayer();
    view_->viewport()->update();
}

// The caption editor's "Просмотр" and "ОК": its picture as a caption layer.
bool TMainForm::MakeCaptionLayer() {
    bool made = false;
    if (!d_->captionSession) return false;  // only while the editor is open
    runner_->Execute([&] {
        // The editor takes no input while its text is being drawn, and gets its focus back after.
        struct Thaw {
            QWidget* w;
            QPointer<QWidget> focus;
            ~Thaw() {
                w->setEnabled(true);
                if (focus) focus->setFocus();
            }
        } thaw{d_->texter, d_->texter->focusWidget()};
        d_->texter->setEnabled(false);
        const TTexter::Draft draft = d_->texter->draft();
        Bitmap32 picture;
        runner_->Job(QStringLiteral("Надпись…"), [&] { picture = TTexter::RenderIt(draft, 7); });
        const QRect v = view_->viewport()->rect();
        const QPointF c = view_->controlToCanvas(QPointF((v.left() + v.left() + v.width()) / 2,
                                                         (v.top() + v.top() + v.height()) / 2));
        d_->captionSession->ShowLayer([&]() -> const Layer& {
            return AddCaptionLayer(doc_, CaptionLayer(std::move(picture), draft.style.transparency, c.x(), c.y()));
        });
        made = true;
    });
    view_->viewport()->update();
    return made;
}
