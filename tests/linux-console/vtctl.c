/* Runs inside the test machine: starts a program on a virtual console as its
 * controlling terminal, types bytes into a console with TIOCSTI, and reads the
 * console's screen back from /dev/vcsa and /dev/vcsu once the program is idle.
 *
 *   vtctl start PIDFILE TTY PROG ARGS...     run PROG with TTY as its controlling terminal;
 *                                            its exit status is vtctl's
 *   vtctl push TTY HEX                       type the bytes at once
 *   vtctl snap LABEL PIDFILE TTY BYTES       one snapshot line when the program is idle
 *   vtctl snap LABEL - - 0                   the same for a screen without a program
 *
 * A snapshot is taken when the program has read at least BYTES bytes in all, nothing is
 * waiting in the console's input, no modifier key is held (the next key must not find
 * Ctrl still down), the program is blocked in poll() without a timeout
 * (its key decoder holds nothing), and two reads of the screen agree.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/io.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { longest_screen = 256 * 128, wait_limit_ms = 30000, poll_step_us = 2000 };

static unsigned char screen[4 + 2 * longest_screen], again[sizeof screen];
static uint32_t code_points[longest_screen];

static int fail(const char* what) {
    fprintf(stderr, "vtctl: %s: %s\n", what, strerror(errno));
    return 2;
}

static int start(int argc, char** argv) {
    if (argc < 3) return 2;
    pid_t child = fork();
    if (child < 0) return fail("fork");
    if (child == 0) {
        setsid();
        int tty = open(argv[1], O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(fail(argv[1]));
        for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
        if (tty > 2) close(tty);
        FILE* pid_file = fopen(argv[0], "w");
        if (pid_file == NULL) _exit(fail(argv[0]));
        fprintf(pid_file, "%d\n", (int)getpid());
        fclose(pid_file);
        execv(argv[2], argv + 2);
        _exit(fail(argv[2]));
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int push(const char* tty_name, const char* hex) {
    int tty = open(tty_name, O_RDWR | O_NOCTTY);
    if (tty < 0) return fail(tty_name);
    for (; hex[0] && hex[1]; hex += 2) {
        char byte = (char)(hex_value(hex[0]) << 4 | hex_value(hex[1]));
        if (ioctl(tty, TIOCSTI, &byte) != 0) return fail("TIOCSTI");
    }
    close(tty);
    return 0;
}

static long long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

static ssize_t read_whole(const char* name, void* into, size_t size) {
    int fd = open(name, O_RDONLY);
    if (fd < 0) return -1;
    ssize_t total = 0, got;
    while ((size_t)total < size && (got = read(fd, (char*)into + total, size - (size_t)total)) > 0) total += got;
    close(fd);
    return total;
}

static long long bytes_read_by(int pid) {
    char name[64], text[1024];
    snprintf(name, sizeof name, "/proc/%d/io", pid);
    ssize_t n = read_whole(name, text, sizeof text - 1);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* at = strstr(text, "rchar:");
    return at ? atoll(at + 6) : -1;
}

/* Blocked in poll() with an infinite timeout: the key loop's wait for the next key. */
static int waits_for_key(int pid) {
    char name[64], text[256];
    snprintf(name, sizeof name, "/proc/%d/syscall", pid);
    ssize_t n = read_whole(name, text, sizeof text - 1);
    if (n <= 0) return 0;
    text[n] = '\0';
    long number = 0;
    unsigned long long fds = 0, count = 0, timeout = 0;
    if (sscanf(text, "%ld %llx %llx %llx", &number, &fds, &count, &timeout) != 4) return 0;
    /* The timeout is an int: the register's upper half says nothing. */
    return number == SYS_poll && (int)(unsigned)timeout == -1;
}

static int input_waiting(const char* tty_name) {
    int tty = open(tty_name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    int count = 0;
    if (tty >= 0) {
        if (ioctl(tty, FIONREAD, &count) != 0) count = 0;
        close(tty);
    }
    return count;
}

/* The console's shift state: nonzero while a modifier key (Ctrl, Shift, Alt) is held. */
static int modifiers_held(const char* tty_name) {
    int tty = open(tty_name, O_RDONLY | O_NOCTTY | O_NONBLOCK);
    char request = 6;
    if (tty < 0) return 0;
    if (ioctl(tty, TIOCLINUX, &request) != 0) request = 0;
    close(tty);
    return request;
}

static int read_pid(const char* name) {
    char text[32];
    ssize_t n = read_whole(name, text, sizeof text - 1);
    if (n <= 0) return 0;
    text[n] = '\0';
    return atoi(text);
}

/* The VGA CRT controller's cursor start and end scan lines, start address and cursor location. */
static void read_vga_cursor(int* start, int* end, int* origin, int* location) {
    *start = *end = *origin = *location = -1;
    if (ioperm(0x3D4, 2, 1) != 0) return;
    int value[16];
    for (int index = 0x0A; index <= 0x0F; ++index) {
        outb((unsigned char)index, 0x3D4);
        value[index] = inb(0x3D5);
    }
    *start = value[0x0A];
    *end = value[0x0B];
    *origin = value[0x0C] << 8 | value[0x0D];
    *location = value[0x0E] << 8 | value[0x0F];
}

/* One line: counts, the cursor, then each cell as glyph, attribute and code point in hex;
 * a cell equal to the one before it is counted as "*N" after that one. */
static void print_snapshot(const char* label, const char* state, long long bytes, int cells) {
    int start, end, origin, location;
    read_vga_cursor(&start, &end, &origin, &location);
    printf("@@SNAP %s %s %d %d %d %d %lld %d %d %d %d ", label, state, screen[0], screen[1], screen[2], screen[3],
           bytes, start, end, origin, location);
    for (int i = 0; i < cells;) {
        int same = 1;
        while (i + same < cells && memcmp(screen + 4 + 2 * i, screen + 4 + 2 * (i + same), 2) == 0 &&
               code_points[i] == code_points[i + same])
            ++same;
        printf("%02x%02x%06x", screen[4 + 2 * i], screen[5 + 2 * i], (unsigned)code_points[i]);
        if (same > 1) printf("*%d", same);
        printf(" ");
        i += same;
    }
    printf("\n");
    fflush(stdout);
}

static int snap(const char* label, const char* pid_file, const char* tty_name, long long want_bytes) {
    const int console = 1;
    char vcsa[32], vcsu[32];
    snprintf(vcsa, sizeof vcsa, "/dev/vcsa%d", console);
    snprintf(vcsu, sizeof vcsu, "/dev/vcsu%d", console);
    const long long deadline = now_ms() + wait_limit_ms;
    const char* state = "idle";
    long long bytes = -1;
    int pid = 0;
    for (;;) {
        int ready = 1;
        if (strcmp(pid_file, "-") != 0) {
            if (pid == 0) pid = read_pid(pid_file);
            bytes = pid ? bytes_read_by(pid) : -1;
            ready = pid != 0 && bytes >= want_bytes && input_waiting(tty_name) == 0 && !modifiers_held(tty_name) &&
                    waits_for_key(pid);
        }
        if (ready) {
            ssize_t first = read_whole(vcsa, screen, sizeof screen);
            ssize_t second = read_whole(vcsa, again, sizeof again);
            if (first > 4 && first == second && memcmp(screen, again, (size_t)first) == 0) break;
        }
        if (now_ms() > deadline) {
            state = "timeout";
            if (pid != 0) {
                char name[64], text[256];
                snprintf(name, sizeof name, "/proc/%d/syscall", pid);
                ssize_t n = read_whole(name, text, sizeof text - 1);
                text[n > 0 ? n : 0] = '\0';
                text[strcspn(text, "\n")] = '\0';
                fprintf(stderr, "vtctl: %s: read %lld of %lld bytes, %d waiting, in system call \"%s\"\n", label,
                        bytes, want_bytes, input_waiting(tty_name), text);
            }
            read_whole(vcsa, screen, sizeof screen);
            break;
        }
        usleep(poll_step_us);
    }
    const int cells = screen[0] * screen[1];
    if (read_whole(vcsu, code_points, sizeof code_points) != (ssize_t)(4 * cells)) return fail(vcsu);
    print_snapshot(label, state, bytes, cells);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "start") == 0) return start(argc - 2, argv + 2);
    if (argc == 4 && strcmp(argv[1], "push") == 0) return push(argv[2], argv[3]);
    if (argc == 6 && strcmp(argv[1], "snap") == 0) return snap(argv[2], argv[3], argv[4], atoll(argv[5]));
    fprintf(stderr, "usage: vtctl start PIDFILE TTY PROG ARGS | push TTY HEX | snap LABEL PIDFILE TTY BYTES\n");
    return 2;
}
