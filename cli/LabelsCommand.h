// zimbrel-cli --labels: its options and its run.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <cstdio>
#include <optional>
#include <string>

#include "Design.h"
#include "LabelJob.h"
#include "RecordSource.h"

namespace zimbrel::cli {

struct TCliOptions;

// Everything a --labels run (or --list-layouts) does, already checked.
struct TLabelsRequest {
  enum TSource { List, Csv, Sequence };
  bool ListLayouts = false;
  labels::TLabelJob Job;
  std::optional<labels::TDesign> Design;  // --design: the job draws it instead of Job.Look
  TSource Source = List;
  QString DataFile;  // "-" is standard input
  std::string Column;
  std::optional<std::string> CaptionColumn;
  std::optional<char> Delimiter;  // none: the header tells
  labels::TSequence Numbers;
  TBarcodeStyle SequenceStyle = bsCode128B;  // whose digits the sequence fills
  QString Output;    // a PDF or ZPL file ("-": ZPL to standard output), unless printing
  bool Zpl = false;  // the output is ZPL
  bool Print = false;
  QString Printer;          // empty: the default queue
  bool ForceZpl = false;    // --print sends ZPL whatever the queue says it is
  bool ZplGraphic = false;  // ZPL labels as graphics of our raster
  bool DpiGiven = false;
};

// Adds the labels' options to the command line.
void AddLabelsOptions(QCommandLineParser& parser);
// Whether the command line asks for labels (or the layouts' table).
bool WantsLabels(const QCommandLineParser& parser);
// A labels' option given without --labels, or an empty text.
QString StrayLabelsOption(const QCommandLineParser& parser);
// Reads the labels' options on top of the options every run has. Returns a usage error, or
// an empty text.
QString ParseLabelsOptions(const QCommandLineParser& parser, TCliOptions& options);

// Runs the job; messages go to err. Returns the exit code.
int RunLabels(const TCliOptions& options, std::FILE* out, std::FILE* err);

}  // namespace zimbrel::cli
