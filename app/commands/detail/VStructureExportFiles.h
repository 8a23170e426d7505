// The structure export files of the design environment: the open
// database's structure as an XML document, or as a folder holding that
// document with a style sheet that turns it into HTML in a web browser
// (the application commands "ExportStructureToXML" and
// "ExportStructureToHTML"). Only a user of the design access group may
// export.
// Thread rule: the main task or a cooperative process (it asks the user).
#pragma once

namespace ovak {

class VFile;
class VFolder;

// The plain XML export: asks where to save the document.
void ExportDBStructureToXMLFile();
// The HTML export with "structure_to_html.xsl" from the database's folder,
// else the application's own; a missing style sheet makes it a plain export.
void ExportDBStructureToHTMLFile();
// With a style sheet: asks for a folder and writes there the folder
// "<database> Structure Export" with "<database>.xml", a copy of the style
// sheet and "images"; without one, the plain export. False when nothing was
// written (no right, cancelled, a folder or file that could not be made).
bool ExportDBStructureToXSLTransformedFile(VFile* inStyleSheet);

}   // namespace ovak
