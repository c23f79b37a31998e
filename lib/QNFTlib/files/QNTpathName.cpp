/*
 * Cuts a path at its last slash and the file part at its last dot, then joins the parts on
 * request. fullPath builds from the current parts, so changes by setExtension or appendDirectory
 * show in it.
 */
#include "QNFTlib/files/QNTpathName.h"

void QNTpathName::split(const QNTstr& path, bool convert) {
  QNTstr text = path;
  if (convert) text.replaceAnyOf("\\", '/');
  directory_.clear();
  name_.clear();
  extension_.clear();
  if (text.isEmpty()) return;
  const int slash = text.findChar('/', text.length() - 1, true);
  QNTstr file = text;
  if (slash >= 0) {
    // For "/a" the text before the slash is empty; "/" keeps the path absolute.
    directory_ = slash == 0 ? QNTstr("/") : text.left(slash);
    file = text.tail(slash + 1);
  }
  const int dot = file.findChar('.', file.length() - 1, true);
  // Only dots before it: a hidden name such as ".b" or "...b", no extension.
  const bool onlyDotsBefore = dot >= 0 && file.left(dot).findNotOf(".") < 0;
  // "a.tar.gz" gives "a.tar" and "gz"; ".b" and "a." stay whole in the name.
  if (dot > 0 && !onlyDotsBefore && dot < file.length() - 1) {
    name_ = file.left(dot);
    extension_ = file.tail(dot + 1);
  } else {
    name_ = file;
  }
}

QNTstr QNTpathName::fileName() const {
  if (extension_.isEmpty()) return name_;
  return name_ + "." + extension_;
}

QNTstr QNTpathName::fullPath() const {
  QNTstr path = directory_;
  if (!path.isEmpty() && path.lastChar() != '/') path += '/';
  return path + fileName();
}

void QNTpathName::setExtension(const QNTstr& extension) {
  extension_ = extension;
  // fileName adds the dot itself, so ".txt" is stored as "txt".
  extension_.trimLeading(".");
}

void QNTpathName::appendDirectory(const QNTstr& component) {
  QNTstr part = component;
  part.trim("/");
  directory_.setTrailingSlash(true);
  directory_ += part;
}
