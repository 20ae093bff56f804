# The top menu.
C:1 0
H:Tarvel help
H:
D:Getting started: what Tarvel is and how a game begins.
L:intro
D:Moving about: walking, running, doors and stairs.
# a comment inside an entry
D:A second line of the same entry.

L:moving.ifo
H:About these pages
D:Submenu of fighting.
L:combat.cts
D:Pages in a folder.
L:docs/extra.ifo
