// Start-up: from exec to a main window that answers input, the editor started
// as its main() starts it (the shipped catalogue found beside the program, the
// strips filling afterwards). Each run is a fresh process: the parent forks,
// the child execs this program with "--child", builds the application and its
// window, shows it and posts an event to it behind whatever the start queued;
// its arrival, handled by the window's event loop as input is, is the moment
// the window answers. Prints each
// run and the median in ms.
//   QT_QPA_PLATFORM=offscreen build/bin/bench_startup [RUNS]
#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "ui/app/MainUnit.h"

namespace {

constexpr QEvent::Type kKnock = QEvent::User;

// Reports the posted event's arrival at the window, then leaves at once.
class Answered : public QObject {
public:
    explicit Answered(int fd) : fd_(fd) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == kKnock) {
            const char done = 1;
            if (::write(fd_, &done, 1) != 1) std::_Exit(2);
            std::_Exit(0);
        }
        return false;
    }

private:
    int fd_;
};

int child(int argc, char** argv, int fd) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Фото ВИРАМО"));
    TMainForm window;
    window.show();
    Answered answered(fd);
    window.installEventFilter(&answered);
    QCoreApplication::postEvent(&window, new QEvent(kKnock), Qt::LowEventPriority);
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0) {
        int childArgc = 1;
        return child(childArgc, argv, std::atoi(argv[2]));
    }
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execl("/proc/self/exe", argv[0], "--child", fd.c_str(), static_cast<char*>(nullptr));
            std::_Exit(3);
        }
        ::close(fds[1]);
        char done = 0;
        const bool answered = ::read(fds[0], &done, 1) == 1;
        const auto t1 = std::chrono::steady_clock::now();
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!answered) {
            std::fprintf(stderr, "run %d: the window never answered\n", i + 1);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        std::printf("run %d: %.1f ms\n", i + 1, times.back());
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to a window that answers input: median %.1f ms of %d runs\n", times[times.size() / 2], runs);
    return 0;
}
