/*
 * Converts amplitudes to decibels and back, and prints one channel's statistics as indented lines
 * of text.
 */
#include "QNFTlib/pcm/QNTsignalStats.h"

#include <cmath>
#include <cstdio>

#include "QNFTlib/print/QNTmanipulators.h"
#include "QNFTlib/print/QNTprint.h"

// The factor is 20 / ln 10, so 0.5 gives about -6.02. The guard keeps 0 and negative values away
// from the logarithm.
double QNFampToDb(double x) { return x <= 0 ? -1000.0 : std::log(x) * 8.685889638065035; }

double QNFdbToAmp(double db) { return std::pow(10.0, db / 20.0); }

void QNTsignalStats::print(QNTprint& printer, int indent) const {
  char line[160];
  std::snprintf(line, sizeof line, "%*s%8.4f-RMS %8.4f-DC %8.4f-RMSDC", indent, "", rms, dc, acRms);
  printer << line << QNmNl;
  std::snprintf(line, sizeof line, "%*s%8.4f ... %8.4f    %8.4f-swing", indent, "", min, max,
                swing);
  printer << line << QNmNl;
  std::snprintf(line, sizeof line, "%*s%.1f %% clipping", indent, "", clip);
  printer << line << QNmNl;
}
