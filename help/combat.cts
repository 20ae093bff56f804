C:1 0
H:Combat
D:Attacking: striking with what you hold.
L:attack.ifo
D:A page that is not there yet, to show the error page.
L:defend
