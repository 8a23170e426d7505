// The pasteboard kinds that carry form objects between the form editors,
// the object libraries and other databases: one table, read by the binary
// and the project form documents, both editors and the libraries.
// Thread rule: constants only.
#pragma once

// The value bag that names the source database (and form) of copied objects.
inline constexpr char SCRAP_KIND_LAYOUT_EDITOR[] = "dev.8i.rudadir.layout.editor";
// The copied objects of a binary form.
inline constexpr char SCRAP_KIND_LAYOUT_OBJECT[] = "dev.8i.rudadir.layout.object";
// The copied objects of a project form: the clipboard document as JSON text.
inline constexpr char SCRAP_KIND_LAYOUT_OBJECT_JSON[] = "dev.8i.rudadir.layout.object.json";
// The files the copied objects of a project form refer to.
inline constexpr char SCRAP_KIND_LAYOUT_RESOURCES[] = "dev.8i.rudadir.layout.resources";
// The UUID of the library database whose items were copied.
inline constexpr char SCRAP_KIND_OBJECT_LIBRARY[] = "dev.8i.rudadir.object.library";
