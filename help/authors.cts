# Pages for help authors. Run tarvelhelp-check on the help directory after
# every change: it reads each page as the viewer does.
C:1 0
H:Writing help pages
H:
D:Info pages (.ifo): plain text to read and scroll.
L:info-pages
D:Contents pages (.cts): menus of entries and links.
L:contents-pages
D:Page names: how a name or a link finds its file.
L:page-names
D:Checking help pages with tarvelhelp-check.
L:checking
