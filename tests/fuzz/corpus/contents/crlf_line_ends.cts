C:2 3
H:Heading
D:Entry
L:page
D:Last entry, no line end
L:last.cts