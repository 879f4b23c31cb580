/* The reference side of bench_message_parts: the same reading of a message file done with GMime 3
 * (parse the file, take the plain-text and the HTML body, list the attachments' names and save
 * each attachment decoded into a folder). Each file is written as the mail library writes it: to
 * a temporary file in the folder, flushed to disk, then renamed into place.
 *   gmime_message_parts <message file> <folder>
 * Prints one line: seconds, plain-text and HTML characters, names found, files saved, and the
 * resident memory at the start and at its peak in KiB. */
#include <errno.h>
#include <fcntl.h>
#include <gmime/gmime.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum { kMostAttachments = 64 };

static double Seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* A line of /proc/self/status, in KiB. */
static long StatusKiB(const char* field) {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    const size_t length = strlen(field);
    if (!status) return -1;
    while (fgets(line, sizeof line, status)) {
        if (strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = strtol(line + length + 1, NULL, 10);
            break;
        }
    }
    fclose(status);
    return kib;
}

static int SavePart(GMimePart* part, const char* folder, const char* name) {
    char temporary[4096];
    char target[4096];
    GMimeStream* stream;
    int fd;
    int ok;
    snprintf(temporary, sizeof temporary, "%s/.tmp-%d-%s", folder, (int)getpid(), name);
    snprintf(target, sizeof target, "%s/%s", folder, name);
    fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    stream = g_mime_stream_fs_new(fd);
    g_mime_stream_fs_set_owner(GMIME_STREAM_FS(stream), FALSE);
    ok = g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), stream) >= 0 &&
         g_mime_stream_flush(stream) == 0;
    g_object_unref(stream);
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary, target) == 0;
    if (!ok) unlink(temporary);
    return ok;
}

int main(int argc, char** argv) {
    GMimeStream* stream;
    GMimeParser* parser;
    GMimeMessage* message;
    GMimePartIter* iter;
    GMimePart* attachments[kMostAttachments];
    const char* names[kMostAttachments];
    char* plain = NULL;
    char* html = NULL;
    int found = 0;
    int saved = 0;
    int fd;
    long start_kib;
    double start;

    if (argc != 3) {
        fprintf(stderr, "usage: gmime_message_parts <message file> <folder>\n");
        return 2;
    }
    g_mime_init();
    start_kib = StatusKiB("VmRSS");
    start = Seconds();

    fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fprintf(stderr, "cannot open %s: %s\n", argv[1], strerror(errno));
        return 1;
    }
    stream = g_mime_stream_fs_new(fd);
    parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    message = g_mime_parser_construct_message(parser, NULL);
    g_object_unref(parser);
    if (!message) {
        fprintf(stderr, "no message in %s\n", argv[1]);
        return 1;
    }

    iter = g_mime_part_iter_new((GMimeObject*)message);
    do {
        GMimeObject* object = g_mime_part_iter_get_current(iter);
        GMimePart* part;
        const char* name;
        if (!GMIME_IS_PART(object)) continue;
        part = GMIME_PART(object);
        name = g_mime_part_get_filename(part);
        if (name && found < kMostAttachments) {
            attachments[found] = part;
            names[found] = name;
            ++found;
        } else if (GMIME_IS_TEXT_PART(object)) {
            GMimeContentType* type = g_mime_object_get_content_type(object);
            if (!plain && g_mime_content_type_is_type(type, "text", "plain"))
                plain = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
            else if (!html && g_mime_content_type_is_type(type, "text", "html"))
                html = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
        }
    } while (g_mime_part_iter_next(iter));
    g_mime_part_iter_free(iter);

    for (int i = 0; i < found; ++i) saved += SavePart(attachments[i], argv[2], names[i]);

    printf("%.6f %zu %zu %d %d %ld %ld\n", Seconds() - start, plain ? strlen(plain) : 0,
           html ? strlen(html) : 0, found, saved, start_kib, StatusKiB("VmHWM"));
    g_free(plain);
    g_free(html);
    g_object_unref(message);
    g_mime_shutdown();
    return 0;
}
