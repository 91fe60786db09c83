// Markup compatibility: of an mc:AlternateContent, the complete reading reads
// the first mc:Choice whose Requires attribute names only namespaces the
// reader understands, else the mc:Fallback, and nothing of the others.
//
// mc:Ignorable needs nothing of its own: it lets a reader pass over elements
// and attributes of the namespaces it lists, and the row tables already skip
// every element they do not name and read no attribute they do not name. A
// namespace used without being ignorable is not refused either (a reader that
// refused it would lose a document that word processors open).
#ifndef ZD_WORD2_MARKUP_COMPATIBILITY_H
#define ZD_WORD2_MARKUP_COMPATIBILITY_H

#include "xml_names.h"

namespace word2 {

// The namespaces whose markup the reader understands: WordprocessingML, the
// relationship attributes, DrawingML main, wordprocessing drawing, picture and
// markup compatibility itself, in either conformance class. Shapes and groups
// (wps, wpg), math, VML and the vendors' extensions are not understood.
bool Understood(Namespace ns);

// Whether an mc:Choice with that Requires value is to be read: every prefix
// of the white-space separated list, resolved in the scope of the Choice
// (call it after the resolver's Start of the Choice), names an understood
// namespace. An undeclared prefix counts as the namespace it is the canonical
// prefix of, as names are read literally. False for a null or empty list: a
// Choice must say what it requires.
bool ChoiceUnderstood(const NameResolver &names, const char *required);

}  // namespace word2

#endif
