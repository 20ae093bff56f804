# The top menu of the Tarvel help pages: the page "contents", which the
# game opens first. Pages named here without ".ifo" or ".cts" are looked
# for as an info page first and a contents page second.
C:1 0
H:Tarvel help
H:
D:Getting started: what Tarvel is and how a game begins.
L:intro
D:Moving about: walking, running, doors and stairs.
L:moving
D:Combat: attacking, defending and fleeing.
L:combat
H:
H:About these pages
D:Using the help browser: the keys on every page.
L:usehelp.ifo
D:Writing help pages: the two page formats, for authors.
L:authors
