// The level analysis of one channel of a sample buffer, on a scale where full scale is
// 1.0, and the conversions between amplitudes and decibels. Not a spectrum analyser.
#pragma once

class QNTprint;

struct QNTsignalStats {
  double rms = 0;    // square root of the mean of the squared samples
  double dc = 0;     // mean of the samples
  double acRms = 0;  // the RMS without the DC part
  double clip = 0;   // fraction of samples at or beyond full scale
  double min = 1.0;
  double max = -1.0;
  double swing = 0;  // (max - min) / 2

  void clear() { *this = QNTsignalStats(); }
  // Three lines, each after indent blanks.
  void print(QNTprint& printer, int indent) const;
};

// 20 log10 x; -1000 for x of 0 or less.
double QNFampToDb(double x);
// 10 to the power db / 20.
double QNFdbToAmp(double db);
