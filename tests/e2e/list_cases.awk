# The case names of an end-to-end script, read from the script itself: the arms of its last
# top-level `case $CASE in` (the one that runs the case), each arm at the start of a line, the names
# of one arm joined by " | " (over several lines, each but the last ending in a backslash), the
# catch-all `*)` left out. The scripts print them for --list and
# CMake registers one test a name, so a case is added by writing its arm and nothing else lists it.
# A line there that is not an arm, a malformed name or a name given twice is an error (status 1).
#   awk -f list_cases.awk SCRIPT
/^case "?\$CASE"? in/ {
  count = 0
  problems = ""
  split("", seen)
  inside = 1
  next
}
!inside || /^[[:space:]]/ || /^#/ || /^$/ || /^\*\)/ { next }
/^esac/ {
  inside = 0
  next
}
{
  arm = $0
  # An arm of many names may go on over lines that end in a backslash.
  while (sub(/\\$/, "", arm) && (getline more) > 0) arm = arm more
  if (sub(/\).*/, "", arm) != 1) {
    problems = problems "\n  not an arm: " $0
    next
  }
  parts = split(arm, part, /[[:space:]]*\|[[:space:]]*/)
  for (i = 1; i <= parts; ++i) {
    if (part[i] !~ /^[a-z0-9][A-Za-z0-9+-]*$/) problems = problems "\n  not a case name: " part[i]
    else if (part[i] in seen) problems = problems "\n  given twice: " part[i]
    seen[part[i]] = 1
    names[++count] = part[i]
  }
}
END {
  if (count == 0) problems = problems "\n  no cases"
  if (problems != "") {
    printf "%s: the case list cannot be read:%s\n", FILENAME, problems > "/dev/stderr"
    exit 1
  }
  for (i = 1; i <= count; ++i) print names[i]
}
