#pragma once

// How a fixed text went back to its application.
enum class ReplaceOutcome { pasted, copiedOnly };
