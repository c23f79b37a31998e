// panelpic picture-file [version-file]: the boot picture on the front panel.
#include "app/panelpic/tool/PanelPicture.h"

int main(int argc, char** argv) {
  PanelPicture tool;
  return tool.run(argc, argv);
}
