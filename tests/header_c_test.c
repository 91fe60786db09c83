/* The public header used from a C99 host: it is included first (so it must be
 * self-contained), compiled with -std=c99 -pedantic, and the program drives
 * the shared library through the operation table as a C host would. */
#include "ZD_Word2.h"
#include "ZD_Word2.h" /* the include guard holds */

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* C99 has no static_assert: a negative array size stops the compile. */
#define HEADER_CHECK(name, condition) typedef char header_check_##name[(condition) ? 1 : -1]

/* The label becomes part of a typedef name, so two checks cannot share one. Eighteen pointers with
   no padding is the layout a host compiled against the header relies on. */
HEADER_CHECK(table_is_eighteen_pointers, sizeof(Word2Service) == 18 * sizeof(void *));
HEADER_CHECK(process_comes_first, offsetof(Word2Service, process) == 0);
/* Offsets are counted in pointers rather than bytes, so the same check holds at either width:
   entry 12 is at byte 96 with 8-byte pointers and at byte 48 with 4-byte ones. */
HEADER_CHECK(lookups_keep_their_places,
             offsetof(Word2Service, FindAbstractNumbering) == 12 * sizeof(void *));
HEADER_CHECK(release_string_keeps_its_place, offsetof(Word2Service, ReleaseString) == 13 * sizeof(void *));
HEADER_CHECK(set_reading_after_release_string, offsetof(Word2Service, SetReading) == 14 * sizeof(void *));
HEADER_CHECK(get_version_after_set_reading, offsetof(Word2Service, GetVersion) == 15 * sizeof(void *));
HEADER_CHECK(readings, Word2ReadingExact == 0 && Word2ReadingComplete == 1);
HEADER_CHECK(version_numbers, ZD_WORD2_VERSION_MAJOR == 1 && ZD_WORD2_VERSION_MINOR == 4 &&
                                  ZD_WORD2_VERSION_PATCH == 0);
/* Entry 16, then entry 17, then the end of the table: 17 is also 18 - 1, so an entry added after
   FindNote fails here as well as in the size check. */
HEADER_CHECK(notes_lookups_come_last,
             offsetof(Word2Service, FindNumberingInstance) == 16 * sizeof(void *) &&
                 offsetof(Word2Service, FindNote) == offsetof(Word2Service, FindNumberingInstance) + sizeof(void *) &&
                 offsetof(Word2Service, FindNote) == sizeof(Word2Service) - sizeof(void *));
HEADER_CHECK(content_kinds, ContentItemRun == 0 && ContentItemHyperlink == 1 && ContentItemParagraph == 2 &&
                                ContentItemTable == 3 && ContentItemBookmark == 4);
HEADER_CHECK(note_kinds, NoteKindNone == 0 && NoteKindFootnote == 1 && NoteKindEndnote == 2);
/* The null pointer is not dereferenced, because sizeof looks only at the type of its operand. */
HEADER_CHECK(ordinal_is_64_bits, sizeof(((Block *)0)->ordinal) == 8);
HEADER_CHECK(block_ordinal_first, offsetof(Block, ordinal) == 0);
HEADER_CHECK(result_codes, ResultOk == 0 && ResultNoMainPart == 7);
HEADER_CHECK(block_kinds, BlockKindOther == 0 && BlockKindParagraph == 1 && BlockKindTable == 2);
#if defined(ZD_WORD2_PACKED_32)
/* The packed sizes leave no tail padding: next at 16 plus a 4-byte pointer is 20. A Block of 20
   bytes would grow to 24 where its 64-bit ordinal is aligned to 8. */
HEADER_CHECK(section_packed, offsetof(Section, next) == 16 && sizeof(Section) == 20);
HEADER_CHECK(block_packed, offsetof(Block, allocations) == 8 && sizeof(Block) == 20);
#endif

/* One function fills the three view callbacks of Convert, which share this signature. */
static int32_t Ignore(const DocumentView *view, void *userData) {
    (void)view;
    (void)userData;
    return 0;
}

static int32_t Progress(void *progressData, int32_t fileIndex, int32_t step, int32_t stepCount,
                        int32_t last) {
    (void)progressData;
    (void)fileIndex;
    (void)step;
    (void)stepCount;
    (void)last;
    return 0;
}

/* Counted by Expect and read once, for the exit code of main. */
static int failures = 0;

/* A failed check is reported and counted but does not stop the program, so one run shows several
   failures. A caller that cannot go on after a failure has to return by itself. */
static void Expect(int condition, const char *what) {
    if (!condition) {
        fprintf(stderr, "header_c_test: %s\n", what);
        ++failures;
    }
}

/* The order matters: SetReading is tried before Convert, where it must succeed, and again after
   it, where it must be refused. */
int main(void) {
    Word2Service *service = CreateWord2Service();
    Expect(service != NULL, "CreateWord2Service returned NULL");
    /* Expect does not stop the run, and the lines below dereference the table. */
    if (service == NULL) return 1;

    Expect(service->process != NULL, "no process in entry 0");
    Expect(service->AddFile && service->Convert && service->GetOutputPath &&
               service->GetDocumentPart && service->FindRelationshipById &&
               service->GetInlineImageId && service->GetStylesPart &&
               service->GetNumberingPart && service->FindRelationshipByType &&
               service->FindStyleByName && service->FindStyleById &&
               service->FindAbstractNumbering && service->ReleaseString &&
               service->SetReading && service->GetVersion &&
               service->FindNumberingInstance && service->FindNote,
           "an operation of the table is NULL");
    service->ReleaseString(NULL); /* allowed, and does nothing */
    /* For 1.4.0 the number is 1 * 10000 + 4 * 100 + 0 = 10400. */
    Expect(service->GetVersion() == ZD_WORD2_VERSION_MAJOR * 10000 + ZD_WORD2_VERSION_MINOR * 100 +
                                        ZD_WORD2_VERSION_PATCH,
           "GetVersion does not match the header's version");
    /* These are the nearest values on either side of the two readings, 0 and 1. */
    Expect(service->SetReading(service, 2) == -1 && service->SetReading(service, -1) == -1,
           "SetReading took an unknown reading");
    /* The second call leaves Exact selected, so the request for Complete after Convert asks for a
       real change. */
    Expect(service->SetReading(service, Word2ReadingComplete) == 0 &&
               service->SetReading(service, Word2ReadingExact) == 0,
           "SetReading refused a reading before Convert");
    Expect(service->FindNumberingInstance(NULL, 1) == NULL && service->FindNote(NULL, NoteKindFootnote, 1) == NULL,
           "a lookup without records found something");

    /* Nothing queued: nothing to do, and no folder is made under the root. */
    Expect(service->Convert(service, "/nonexistent-word2-root/", Ignore, Ignore, Ignore, NULL,
                            Progress, NULL) == ResultOk,
           "Convert with an empty queue did not return ResultOk");
    /* The refusal holds even though the queue was empty and Convert had no file to read. */
    Expect(service->SetReading(service, Word2ReadingComplete) == -1,
           "SetReading changed the reading once Convert had begun");

    FreeWord2Service(service);
    /* The text version is a macro of its own, so it has to be kept in step with the three numbers. */
    Expect(strcmp(ZD_WORD2_VERSION, "1.4.0") == 0, "ZD_WORD2_VERSION is not 1.4.0");
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
