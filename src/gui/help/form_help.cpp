/*
 * A help window that browses pages found under Root. Open keeps one non-modal window per main
 * window and reuses it; ShowModal makes a separate modal window that lasts only while it runs. The
 * back and forward buttons are enabled as the browser's history allows, and the window title
 * follows the open page's title.
 */
#include "help/form_help.h"

#include <QFile>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("Справка");

// Made of the text qrc, then Root, then the page name. HasPage and the browser therefore look for
// pages by the same name under Root.
QUrl PageUrl(const QString& page) { return QUrl(QStringLiteral("qrc") + TFormHelp::Root() + page); }

// A text browser that shows a plain note for a page it cannot find, instead
// of an empty window.
class HelpBrowser : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;
    // Only HTML pages that fail to load are replaced with the note. Other resource types that fail
    // still return the invalid value. The file name is HTML-escaped before it goes into the note.
    QVariant loadResource(int type, const QUrl& url) override {
        QVariant data = QTextBrowser::loadResource(type, url);
        if (type == QTextDocument::HtmlResource && !data.isValid())
            return QStringLiteral(
                       "<html><body><h1>Страница не найдена</h1><p>В справке нет страницы "
                       "\"%1\".</p><p><a href=\"index.htm\">Содержание</a></p></body></html>")
                .arg(url.fileName().toHtmlEscaped());
        return data;
    }
};

QToolButton* MakeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}  // namespace

TFormHelp::TFormHelp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(kTitle);
    // A window of its own beside the main window, not a modal box.
    setWindowFlags(Qt::Window);
    setModal(false);

    btnBack_ = MakeButton(QStringLiteral("btnBack"), QStringLiteral("Назад"), this);
    btnForward_ = MakeButton(QStringLiteral("btnForward"), QStringLiteral("Вперед"), this);
    btnContents_ = MakeButton(QStringLiteral("btnContents"), QStringLiteral("Содержание"), this);
    // The buttons stay disabled until the browser reports that it has history in that direction.
    btnBack_->setEnabled(false);
    btnForward_->setEnabled(false);

    wbHelp_ = new HelpBrowser(this);
    wbHelp_->setObjectName(QStringLiteral("wbHelp"));
    wbHelp_->setOpenLinks(true);
    // Addresses outside the help go to the desktop's browser.
    wbHelp_->setOpenExternalLinks(true);
    // Lets relative page links resolve under Root.
    wbHelp_->setSearchPaths({Root()});

    connect(btnBack_, &QToolButton::clicked, wbHelp_, &QTextBrowser::backward);
    connect(btnForward_, &QToolButton::clicked, wbHelp_, &QTextBrowser::forward);
    connect(btnContents_, &QToolButton::clicked, this, [this] { OpenPage(ContentsPage()); });
    connect(wbHelp_, &QTextBrowser::backwardAvailable, btnBack_, &QToolButton::setEnabled);
    connect(wbHelp_, &QTextBrowser::forwardAvailable, btnForward_, &QToolButton::setEnabled);
    connect(wbHelp_, &QTextBrowser::sourceChanged, this, &TFormHelp::SourceChanged);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnBack_);
    buttons->addWidget(btnForward_);
    buttons->addWidget(btnContents_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(wbHelp_, 1);
    resize(760, 620);
}

bool TFormHelp::HasPage(const QString& page) {
    return !page.isEmpty() && QFile::exists(Root() + page);
}

TFormHelp* TFormHelp::Open(QWidget* window, const QString& page) {
    // Looks for a direct child with the object name the constructor sets. A help window already
    // open under this main window is reused instead of making a second one.
    auto* form =
        window->findChild<TFormHelp*>(QStringLiteral("FormHelp"), Qt::FindDirectChildrenOnly);
    // A new window is owned by the main window, so it lives until that window is destroyed.
    if (!form) form = new TFormHelp(window);
    form->OpenPage(page);
    // show, raise and activateWindow bring a reused window to the front even if it was hidden or
    // behind other windows.
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

void TFormHelp::ShowModal(QWidget* parent, const QString& page) {
    // A stack window destroyed when exec returns, so its history is not kept.
    TFormHelp form(parent);
    form.setModal(true);
    form.OpenPage(page);
    form.exec();
}

void TFormHelp::OpenPage(const QString& page) {
    // An empty page name opens the contents page.
    wbHelp_->setSource(PageUrl(page.isEmpty() ? ContentsPage() : page));
}

// Only the file-name part of the current page's address is returned.
QString TFormHelp::Page() const { return wbHelp_->source().fileName(); }

void TFormHelp::SourceChanged() {
    const QString title = wbHelp_->documentTitle();
    setWindowTitle(title.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + title);
}
