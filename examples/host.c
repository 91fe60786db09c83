/* A small C host of ZD_Word2.
 *
 *   host [-o OUTPUT_ROOT] DOCUMENT.docx...
 *
 * Queues the documents, converts them into OUTPUT_ROOT (a new temporary folder
 * when -o is not given; its name is printed), and prints one line per block of
 * each document body: its ordinal, its kind and, for a paragraph, its text
 * with its style's name. Images are extracted under OUTPUT_ROOT/<document
 * name>/; a picture prints the file it was extracted to. The exit status is
 * Convert's result. Paths are UTF-8 (on Windows the arguments are taken from
 * the wide-character command line, so they may hold any character).
 */
#define _POSIX_C_SOURCE 200809L /* mkdtemp */

#include <ZD_Word2.h>

#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h> /* CommandLineToArgvW: link shell32 */

static char *Utf8(const wchar_t *wide) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, NULL, 0, NULL, NULL);
    char *utf8 = malloc(size > 0 ? (size_t)size : 1);
    if (utf8 != NULL && WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, size, NULL, NULL) <= 0) utf8[0] = '\0';
    return utf8;
}

/* argv holds the arguments in the ANSI code page; these are the real ones. */
static char **Arguments(int *argc, char **argv) {
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), argc);
    char **utf8;
    int i;
    if (wide == NULL) return argv;
    utf8 = calloc((size_t)*argc + 1, sizeof *utf8);
    for (i = 0; utf8 != NULL && i < *argc; ++i) utf8[i] = Utf8(wide[i]);
    LocalFree(wide);
    return utf8 != NULL ? utf8 : argv;
}

/* A new folder under the temporary folder. */
static const char *MakeTemporaryFolder(void) {
    wchar_t base[MAX_PATH], folder[MAX_PATH + 40];
    unsigned attempt;
    if (GetTempPathW(MAX_PATH, base) == 0) return NULL;
    for (attempt = 0; attempt < 1000; ++attempt) {
        _snwprintf(folder, MAX_PATH + 40, L"%lsword2-host-%lu-%u", base, GetCurrentProcessId(), attempt);
        folder[MAX_PATH + 39] = 0;
        if (CreateDirectoryW(folder, NULL)) return Utf8(folder);
    }
    return NULL;
}
#else
static char **Arguments(int *argc, char **argv) {
    (void)argc;
    return argv;
}

static const char *MakeTemporaryFolder(void) {
    static char temporary[] = "/tmp/word2-host-XXXXXX";
    return mkdtemp(temporary);
}
#endif

static const char *KindName(int32_t kind) {
    switch (kind) {
    case BlockKindParagraph: return "paragraph";
    case BlockKindTable: return "table";
    default: return "other";
    }
}

/* The file an inline picture's image was extracted to: the image part's path
 * is the main part's folder joined with the relationship's target. */
static void PrintPicture(Word2Service *service, const DocumentView *view, Drawing *drawing) {
    const char *id = service->GetInlineImageId(drawing);
    Relationship *image = id ? service->FindRelationshipById(view->documentPart, id) : NULL;
    const char *folder = view->documentPart->folder ? view->documentPart->folder : "";
    char *part;
    char *file;
    if (image == NULL || image->target == NULL) {
        printf("[picture]");
        return;
    }
    if (image->target[0] == '/') folder = "";
    part = malloc(strlen(folder) + strlen(image->target) + 1);
    if (part == NULL) return;
    strcpy(part, folder);
    strcat(part, image->target[0] == '/' ? image->target + 1 : image->target);
    file = service->GetOutputPath(service, part);
    printf("[picture %s]", file ? file : part);
    service->ReleaseString(file); /* the library's allocator, whatever the host's C runtime */
    free(part);
}

static void PrintRun(Word2Service *service, const DocumentView *view, const Run *run) {
    if (run->tab) printf("\t");
    if (run->text) printf("%s", run->text);
    if (run->drawing) PrintPicture(service, view, run->drawing);
}

static void PrintParagraph(Word2Service *service, const DocumentView *view,
                           const Paragraph *paragraph) {
    const ContentItem *item;
    if (paragraph->pPr && paragraph->pPr->pStyle) {
        Style *style = view->stylesPart
                           ? service->FindStyleById(view->stylesPart, paragraph->pPr->pStyle)
                           : NULL;
        printf(" (%s)", style && style->name ? style->name : paragraph->pPr->pStyle);
    }
    printf(": ");
    for (item = paragraph->firstItem; item; item = item->next) {
        if (item->kind == ContentItemRun) {
            PrintRun(service, view, (const Run *)item->payload);
        } else if (item->kind == ContentItemHyperlink) {
            const Run *run;
            for (run = ((const Hyperlink *)item->payload)->firstRun; run; run = run->next)
                PrintRun(service, view, run);
        } /* other kinds hold no runs */
    }
}

static int32_t OnBeginDocument(const DocumentView *view, void *userData) {
    (void)userData;
    printf("document %s\n", view->documentPart->path);
    return 0;
}

static int32_t OnBlock(const DocumentView *view, void *userData) {
    Word2Service *service = userData;
    const Block *block = view->block;
    printf("%" PRIu64 " %s", block->ordinal, KindName(block->kind));
    if (block->kind == BlockKindParagraph) {
        PrintParagraph(service, view, (const Paragraph *)block->content);
    } else if (block->kind == BlockKindTable) {
        const Table *table = block->content;
        printf(": %" PRId32 " rows", table->rowCount);
    }
    printf("\n");
    return 0;
}

static int32_t OnEndDocument(const DocumentView *view, void *userData) {
    (void)userData;
    printf("end %s, %" PRId32 " blocks\n", view->documentPart->path, view->blocksStarted);
    return 0;
}

static int32_t OnProgress(void *progressData, int32_t fileIndex, int32_t step, int32_t stepCount,
                          int32_t last) {
    (void)progressData;
    (void)fileIndex;
    (void)step;
    (void)stepCount;
    (void)last;
    return 0; /* never stop */
}

int main(int argc, char **argv) {
    const char *outputRoot = NULL;
    Word2Service *service;
    int32_t result;
    int first = 1;

    argv = Arguments(&argc, argv);
    if (argc > 2 && strcmp(argv[1], "-o") == 0) {
        outputRoot = argv[2];
        first = 3;
    }
    if (first >= argc) {
        fprintf(stderr, "usage: %s [-o OUTPUT_ROOT] DOCUMENT.docx...\n", argv[0]);
        return 64;
    }
    if (outputRoot == NULL) {
        outputRoot = MakeTemporaryFolder();
        if (outputRoot == NULL) {
            perror("cannot make a temporary folder");
            return 73;
        }
        printf("output %s\n", outputRoot);
    }

    service = CreateWord2Service();
    for (; first < argc; ++first) service->AddFile(service, argv[first]);
    result = service->Convert(service, outputRoot, OnBeginDocument, OnBlock, OnEndDocument, service,
                              OnProgress, NULL);
    FreeWord2Service(service);
    printf("result %" PRId32 "\n", result);
    return (int)result;
}
