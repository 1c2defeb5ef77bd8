#pragma once
// The five commands of vmobs. Each prints its result on standard output, its
// warnings and errors on standard error, and returns the exit status.

#include "vmobs/CommandLine.h"

int RunExport(const TInvocation& invocation);
int RunImport(const TInvocation& invocation);
int RunCheck(const TInvocation& invocation);
int RunDiff(const TInvocation& invocation);
int RunShow(const TInvocation& invocation);
