/*
 * Hands out licence texts from two sources: one is a literal compiled into the program, the others
 * are files read on demand. For the files, bundledLicenseText is the remembering front and
 * licenseResourceText the plain reader behind it, which opens and decodes the file on each call.
 * The front calls the reader only for a path it hasn't seen yet, and keeps whatever comes back for
 * the rest of the run. The literal goes through neither, so it needs no file and has no failure
 * case.
 */
#include "app/settings/LicenseTexts.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace qf {

// The fallback icon theme's licence (its LGPL-3.0 choice), part of the program itself.
QString iconThemeLicenseText()
{
    // The raw literal begins with the line break after its opening parenthesis and ends with the
    // one before its closing parenthesis. mid(1) removes the first and chopped(1) the last, so the
    // text starts with the indented title line and ends with "Library." and no line break. Both
    // breaks must stay in the source: joining the first or last line of text to its delimiter
    // would make these calls cut a real character instead. Between the delimiters everything
    // counts as text, including indentation and blank lines, so reformatting the source changes
    // what is returned.
    return QStringLiteral(R"lgpl(
                   GNU LESSER GENERAL PUBLIC LICENSE
                       Version 3, 29 June 2007

 Copyright (C) 2007 Free Software Foundation, Inc. <https://fsf.org/>
 Everyone is permitted to copy and distribute verbatim copies
 of this license document, but changing it is not allowed.


  This version of the GNU Lesser General Public License incorporates
the terms and conditions of version 3 of the GNU General Public
License, supplemented by the additional permissions listed below.

  0. Additional Definitions.

  As used herein, "this License" refers to version 3 of the GNU Lesser
General Public License, and the "GNU GPL" refers to version 3 of the GNU
General Public License.

  "The Library" refers to a covered work governed by this License,
other than an Application or a Combined Work as defined below.

  An "Application" is any work that makes use of an interface provided
by the Library, but which is not otherwise based on the Library.
Defining a subclass of a class defined by the Library is deemed a mode
of using an interface provided by the Library.

  A "Combined Work" is a work produced by combining or linking an
Application with the Library.  The particular version of the Library
with which the Combined Work was made is also called the "Linked
Version".

  The "Minimal Corresponding Source" for a Combined Work means the
Corresponding Source for the Combined Work, excluding any source code
for portions of the Combined Work that, considered in isolation, are
based on the Application, and not on the Linked Version.

  The "Corresponding Application Code" for a Combined Work means the
object code and/or source code for the Application, including any data
and utility programs needed for reproducing the Combined Work from the
Application, but excluding the System Libraries of the Combined Work.

  1. Exception to Section 3 of the GNU GPL.

  You may convey a covered work under sections 3 and 4 of this License
without being bound by section 3 of the GNU GPL.

  2. Conveying Modified Versions.

  If you modify a copy of the Library, and, in your modifications, a
facility refers to a function or data to be supplied by an Application
that uses the facility (other than as an argument passed when the
facility is invoked), then you may convey a copy of the modified
version:

   a) under this License, provided that you make a good faith effort to
   ensure that, in the event an Application does not supply the
   function or data, the facility still operates, and performs
   whatever part of its purpose remains meaningful, or

   b) under the GNU GPL, with none of the additional permissions of
   this License applicable to that copy.

  3. Object Code Incorporating Material from Library Header Files.

  The object code form of an Application may incorporate material from
a header file that is part of the Library.  You may convey such object
code under terms of your choice, provided that, if the incorporated
material is not limited to numerical parameters, data structure
layouts and accessors, or small macros, inline functions and templates
(ten or fewer lines in length), you do both of the following:

   a) Give prominent notice with each copy of the object code that the
   Library is used in it and that the Library and its use are
   covered by this License.

   b) Accompany the object code with a copy of the GNU GPL and this license
   document.

  4. Combined Works.

  You may convey a Combined Work under terms of your choice that,
taken together, effectively do not restrict modification of the
portions of the Library contained in the Combined Work and reverse
engineering for debugging such modifications, if you also do each of
the following:

   a) Give prominent notice with each copy of the Combined Work that
   the Library is used in it and that the Library and its use are
   covered by this License.

   b) Accompany the Combined Work with a copy of the GNU GPL and this license
   document.

   c) For a Combined Work that displays copyright notices during
   execution, include the copyright notice for the Library among
   these notices, as well as a reference directing the user to the
   copies of the GNU GPL and this license document.

   d) Do one of the following:

       0) Convey the Minimal Corresponding Source under the terms of this
       License, and the Corresponding Application Code in a form
       suitable for, and under terms that permit, the user to
       recombine or relink the Application with a modified version of
       the Linked Version to produce a modified Combined Work, in the
       manner specified by section 6 of the GNU GPL for conveying
       Corresponding Source.

       1) Use a suitable shared library mechanism for linking with the
       Library.  A suitable mechanism is one that (a) uses at run time
       a copy of the Library already present on the user's computer
       system, and (b) will operate properly with a modified version
       of the Library that is interface-compatible with the Linked
       Version.

   e) Provide Installation Information, but only if you would otherwise
   be required to provide such information under section 6 of the
   GNU GPL, and only to the extent that such information is
   necessary to install and execute a modified version of the
   Combined Work produced by recombining or relinking the
   Application with a modified version of the Linked Version. (If
   you use option 4d0, the Installation Information must accompany
   the Minimal Corresponding Source and Corresponding Application
   Code. If you use option 4d1, you must provide the Installation
   Information in the manner specified by section 6 of the GNU GPL
   for conveying Corresponding Source.)

  5. Combined Libraries.

  You may place library facilities that are a work based on the
Library side by side in a single library together with other library
facilities that are not Applications and are not covered by this
License, and convey such a combined library under terms of your
choice, if you do both of the following:

   a) Accompany the combined library with a copy of the same work based
   on the Library, uncombined with any other library facilities,
   conveyed under the terms of this License.

   b) Give prominent notice with the combined library that part of it
   is a work based on the Library, and explaining where to find the
   accompanying uncombined form of the same work.

  6. Revised Versions of the GNU Lesser General Public License.

  The Free Software Foundation may publish revised and/or new versions
of the GNU Lesser General Public License from time to time. Such new
versions will be similar in spirit to the present version, but may
differ in detail to address new problems or concerns.

  Each version is given a distinguishing version number. If the
Library as you received it specifies that a certain numbered version
of the GNU Lesser General Public License "or any later version"
applies to it, you have the option of following the terms and
conditions either of that published version or of any later version
published by the Free Software Foundation. If the Library as you
received it does not specify a version number of the GNU Lesser
General Public License, you may choose any version of the GNU Lesser
General Public License ever published by the Free Software Foundation.

  If the Library as you received it specifies that a proxy can decide
whether future versions of the GNU Lesser General Public License shall
apply, that proxy's public statement of acceptance of any version is
permanent authorization for you to choose that version for the
Library.
)lgpl").mid(1).chopped(1);
}

// Gives the whole file or nothing. A file that can't be opened and one that isn't valid UTF-8 both
// come back as an empty string, the same as a file with no content, so a caller can't tell these
// cases apart from the result alone. Nothing is remembered here.
QString licenseResourceText(const QString& path)
{
    // The path can be a Qt resource or an ordinary file, as QFile opens both. It is opened without
    // the text flag, so line endings reach the decoder just as they are stored.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode(QStringDecoder::Utf8);
    // The type must be spelled out as QString. The decoder's call returns a small proxy that does
    // its work only when converted to a string, so with auto nothing would be decoded yet when the
    // error check below runs, and the proxy would still refer to the bytes of a temporary that is
    // gone.
    const QString text = decode(file.readAll());
    // One invalid byte, such as 0xFF, rejects the whole text. Without this check the decoder's
    // replacement characters would appear in the middle of a licence.
    return decode.hasError() ? QString() : text;
}

// The path is the key exactly as given, so two spellings of one path are read and kept separately.
// An empty result is kept like any other: after a failed read, later calls return the empty string
// without trying the file again.
QString bundledLicenseText(const QString& resource)
{
    // The table is made at the first call and lives until the program ends; no entry is ever
    // removed, so it grows by one for each new path. No lock guards it, so calls have to stay on
    // one thread.
    static QHash<QString, QString> texts;
    // A single lookup serves both the test and the value. The test has to be for presence and not
    // for an empty text, or failed reads would be repeated. constFind also avoids the detach check
    // that a plain find makes.
    const auto found = texts.constFind(resource);
    if (found != texts.cend())
        return *found;
    // The file is read before the insertion, and the iterator that insert returns gives the new
    // value without a second lookup. The earlier iterator must not be used past this point, since
    // inserting can move the entries. The caller gets its own QString, which shares its characters
    // with the stored one until either is changed, so returning a long licence costs little.
    return texts.insert(resource, licenseResourceText(resource)).value();
}

} // namespace qf
