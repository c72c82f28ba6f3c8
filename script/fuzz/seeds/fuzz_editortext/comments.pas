{ c } // d
'str' (* x *) {$I y}
begin case a of 1: ; end; end