#include "framework/window/qt/message_box_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "framework/window/qt/ansi_text.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/qt/window_widget.h"
#include "framework/window/thread/thread_context.h"

namespace window {

namespace {

struct Answer {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    int button = 0;
};

struct BoxRecord {
    OpenBox info;
    QPointer<QMessageBox> box;
};

std::map<int32_t, BoxRecord> g_boxes;  // GUI thread only
int32_t g_next_box = 1;

QMessageBox::StandardButtons ButtonsOf(uint32_t style) {
    switch (style & platform::MB_TYPEMASK) {
    case platform::MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case platform::MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::StandardButton QtButton(int button) {
    switch (button) {
    case platform::IDCANCEL:
        return QMessageBox::Cancel;
    case platform::IDYES:
        return QMessageBox::Yes;
    case platform::IDNO:
        return QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

int AnswerOf(int qt_button, uint32_t style) {
    switch (qt_button) {
    case QMessageBox::Ok:
        return platform::IDOK;
    case QMessageBox::Cancel:
        return platform::IDCANCEL;
    case QMessageBox::Yes:
        return platform::IDYES;
    case QMessageBox::No:
        return platform::IDNO;
    default: {
        // Closed without a button (Escape): Cancel or No where the box has them.
        const uint32_t type = style & platform::MB_TYPEMASK;
        if (type == platform::MB_YESNO) return platform::IDNO;
        if (type == platform::MB_OK) return platform::IDOK;
        return platform::IDCANCEL;
    }
    }
}

QMessageBox::Icon IconOf(uint32_t style) {
    switch (style & 0xF0) {
    case platform::MB_ICONHAND:
        return QMessageBox::Critical;
    case platform::MB_ICONQUESTION:
        return QMessageBox::Question;
    case platform::MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case platform::MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box sizes itself to its text only, so a short text under a longer title ("Email Sent
// Successfully" under "eMail Message") left the desktop too narrow a title bar and it cut the
// title. The box is made at least as wide as its title in a bold face, the window's icon and its
// title-bar buttons (room for six lines' height).
void WidenForTitle(QMessageBox* box) {
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    if (!grid) return;
    QFont font = box->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(box->windowTitle()) + 6 * metrics.height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void Deliver(const std::shared_ptr<Answer>& answer, int button) {
    {
        std::lock_guard lock(answer->mutex);
        if (answer->done) return;
        answer->done = true;
        answer->button = button;
    }
    answer->changed.notify_all();
}

}  // namespace

int QtMessageBoxProvider::Show(const std::string& text, const std::string& title, uint32_t style) {
    // The GUI thread never waits; without a running GUI nobody could answer.
    if (IsGuiThread() || !GuiRunning())
        return platform::ConsoleMessageBoxProvider().Show(text, title, style);
    // Boxes still open when the GUI loop stops are answered with their default button.
    AtGuiStop(CloseAllBoxes);
    auto answer = std::make_shared<Answer>();
    const int32_t thread = CurrentThread();
    const int32_t top = TopThreadWindowId();
    const int32_t parent_id =
        (style & (platform::MB_TASKMODAL | platform::MB_SYSTEMMODAL)) == 0 ? top : 0;
    // The window the keyboard goes back to once the box is answered.
    const int32_t return_to = top;
    const bool shown = GuiCall([&] {
        QWidget* parent = parent_id ? WindowWidget::Find(parent_id) : nullptr;
        auto* box = new QMessageBox(IconOf(style), FromAnsi(title), FromAnsi(text),
                                    ButtonsOf(style), parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        WidenForTitle(box);
        box->setDefaultButton(QtButton(platform::DefaultAnswer(style)));
        box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        const int32_t id = g_next_box++;
        g_boxes[id] = BoxRecord{OpenBox{id, title, text, style, thread}, box};
        QObject::connect(box, &QMessageBox::finished, box,
                         [answer, id, box, style, return_to](int) {
                             QAbstractButton* clicked = box->clickedButton();
                             const int qt_button =
                                 clicked ? box->standardButton(clicked) : QMessageBox::NoButton;
                             g_boxes.erase(id);
                             // The box had the keyboard: its window gets it back, unless the user
                             // went elsewhere.
                             WindowWidget* back = WindowWidget::Find(return_to);
                             if (back && QApplication::activeWindow() == nullptr) back->Activate();
                             Deliver(answer, AnswerOf(qt_button, style));
                         });
        QObject::connect(box, &QObject::destroyed, [answer, id, style] {
            g_boxes.erase(id);
            Deliver(answer, platform::DefaultAnswer(style));
        });
        box->open();
        // The box takes the keyboard at once: Enter gives its default button, Escape closes it.
        ActivateTopLevel(*box);
    });
    if (!shown) return platform::ConsoleMessageBoxProvider().Show(text, title, style);
    std::unique_lock lock(answer->mutex);
    // The GUI may stop while the box is open: then the box's default answers.
    while (!answer->changed.wait_for(lock, std::chrono::milliseconds(200),
                                     [&] { return answer->done; })) {
        if (!GuiRunning()) return platform::DefaultAnswer(style);
    }
    return answer->button;
}

void UseQtMessageBoxes() {
    static QtMessageBoxProvider provider;
    platform::SetMessageBoxProvider(&provider);
}

std::vector<OpenBox> OpenBoxes() {
    std::vector<OpenBox> open;
    for (auto& [id, record] : g_boxes) {
        if (record.box && record.box->isVisible()) open.push_back(record.info);
    }
    return open;
}

bool OpenBoxActive(int32_t id) {
    auto it = g_boxes.find(id);
    return it != g_boxes.end() && it->second.box &&
           QApplication::activeWindow() == it->second.box.data();
}

bool AnswerOpenBox(int32_t id, int button) {
    auto it = g_boxes.find(id);
    if (it == g_boxes.end() || !it->second.box) return false;
    QAbstractButton* target = it->second.box->button(QtButton(button));
    if (!target) return false;
    target->click();
    return true;
}

}  // namespace window

namespace framework {

int MESSAGE(const std::string& text, const std::string& caption, uint32_t style) {
    std::string lines = text;
    for (char& c : lines) {
        if (c == '|') c = '\n';
    }
    return platform::MessageBox(lines, caption, style);
}

}  // namespace framework

namespace window {

void CloseAllBoxes() {
    std::vector<QPointer<QMessageBox>> boxes;
    for (auto& [id, record] : g_boxes) boxes.push_back(record.box);
    for (auto& box : boxes) {
        if (box) delete box.data();
    }
    g_boxes.clear();
}

}  // namespace window
