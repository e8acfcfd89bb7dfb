// TMainForm: captions. The editor keeps the text; the window draws it on the
// worker and turns the picture into a layer centred in what the user sees, or
// in place of the caption being changed. The layer keeps what it was made of.
#include <QPointer>
#include <QScrollBar>

#include "core/commands/Caption.h"
#include "core/commands/PreviewSession.h"
#include "ui/app/MainForms.h"
#include "ui/app/MainUnit.h"
#include "ui/text/TextUnit.h"
#include "ui/widgets/ImgView.h"

using namespace viramo;

TTexter* TMainForm::texter() {
    if (!d_->texter) {
        d_->texter = new TTexter(this);
        d_->texter->makeCaptionLayer = [this] { return MakeCaptionLayer(); };
        d_->texter->previewPoint = [this] {
            return view_->viewport()->mapToGlobal(view_->viewport()->rect().center());
        };
        d_->texter->removePreview = [this] {
            if (d_->captionSession) d_->captionSession->Restore();
        };
    }
    return d_->texter;
}

void TMainForm::runCaptionEditor(const Layer* changed) {
    PreviewSession session(doc_, PreviewSession::NewLayer{}, changed ? "Изменить надпись" : "Надпись");
    struct Opening {
        PreviewSession*& current;
        const Layer*& edited;
        ~Opening() { current = nullptr, edited = nullptr; }
    } opening{d_->captionSession, d_->editedCaption};
    d_->captionSession = &session;
    d_->editedCaption = changed;
    texter()->exec();
    // OK, and closing by the title bar, leave the caption shown last; "Отмена" has taken it away.
    if (session.shownLayer()) texter()->rememberSettings();
    session.KeepLayer();
    view_->viewport()->update();
}

// "Добавить надпись" ("Изображение", the panel "Изображение" and the tool bar): the caption editor.
void TMainForm::N33Click() {
    if (doc_.canvasEmpty()) return;
    texter()->fitSizeTo(doc_.canvas().height());
    runCaptionEditor(nullptr);
}

// "Изменить надпись" (the layer pop-up, a double click on a caption): the
// editor with everything the selected caption was made of.
void TMainForm::EditCaptionClick() {
    const Layer* s = doc_.selection();
    if (!s || !s->isBitmap()) return;
    const CaptionSource* c = s->liveCaption();
    if (!c) {
        ShowInformation(s->caption
                            ? QStringLiteral("Надпись изменена как рисунок (эффектом, поворотом или кистью) и "
                                             "осталась рисунком: её текст изменить нельзя.")
                            : QStringLiteral("Этот слой — рисунок, а не надпись: его текст изменить нельзя. "
                                             "Надписи из файлов прежних версий программы хранятся как рисунки."));
        return;
    }
    const QString family = QString::fromStdString(c->family);
    if (!texter()->hasFont(family)) {
        ShowInformation(QStringLiteral("Шрифт «%1», которым сделана надпись, не установлен: надпись остаётся "
                                       "рисунком, её текст изменить нельзя.")
                            .arg(family));
        return;
    }
    texter()->setSource(*c);
    runCaptionEditor(s);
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
        auto layer = CaptionLayer(std::move(picture), draft.style.transparency, c.x(), c.y());
        layer->caption = std::make_shared<const CaptionSource>(TTexter::SourceOf(draft));
        layer->captionPixels = layer->pixelVersion;
        const Layer* changed = d_->editedCaption;
        d_->captionSession->ShowLayer([&]() -> const Layer& {
            if (changed && doc_.indexOf(changed) >= 0) return ReplaceCaptionLayer(doc_, *changed, std::move(layer));
            return AddCaptionLayer(doc_, std::move(layer));
        });
        made = true;
    });
    view_->viewport()->update();
    return made;
}
