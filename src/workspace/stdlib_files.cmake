# The files of the built-in standard library, relative to the stdlib folder, in the order they are
# embedded and written out. A file in a folder follows the folder's earlier entries; the folders keep
# the order of their first file.
set(VORN_STDLIB_FILES
  LICENSE
  README.md
  parts/antenna.vlib
  parts/connector.vlib
  parts/electromechanical.vlib
  parts/ic.vlib
  parts/measurement.vlib
  parts/optical.vlib
  parts/passive.vlib
  parts/power.vlib
  parts/semiconductor.vlib
  parts/signal.vlib
  parts/simulation.vlib
  parts/sources.vlib
  parts/switches.vlib
  parts/thermal.vlib
  parts/transducer.vlib
  themes/dark.vstyle
  themes/default.vstyle
)
