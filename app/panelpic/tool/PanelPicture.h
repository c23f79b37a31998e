// The boot picture tool: loads a BMP or PNG picture, reduces it to the 256 x 64 panel,
// turns it into grey levels, writes the product name and version from a version file into
// the lower left corner and sends it to the front panel once. One object for one run.
#pragma once

#include <cstdio>
#include <string>

#include "QNFTlib/picture/QNTpicture.h"
#include "QNFTlib/update/QNTvknSwVersion.h"
#include "graphics/GRCfont.h"

class GRCdisplay;

class PanelPicture {
 public:
  // The program: -1 after the usage or a message, 0 once the picture was sent.
  int run(int argc, char** argv, std::FILE* out = stdout);

  // Loads the picture (and the version) and composes the canvas: "" on success, else the
  // message to print. picture may be null.
  std::string pictureJob(const char* pictureFile, const char* versionFile, GRCdisplay& canvas,
                         const GRCfont& font, bool grey);

 private:
  void compose(GRCdisplay& canvas);
  void drawVersion(GRCdisplay& canvas);

  QNTpicture picture_;
  QNTvknSwVersion version_;
  GRCfont font_;
  bool grey_ = true;
};
