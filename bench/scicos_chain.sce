// bench/scicos_chain.sce
// The gain-integrator chain of bench_chain for Scicos: a constant feeds N stages of a gain
// and a discrete Euler integrator (x(n+1) = x(n) + dt u(n), y(n) = x(n): the output is the
// integral up to the step's time, as a discrete state-space block without feed-through),
// every integrator driven by one sample clock of period dt; the chain is run for
// STEPS steps and the simulation's time printed as "scicos seconds T".
// With LEAN=1 the gains are GAINBLK and the clock drives the first integrator alone: every
// later stage inherits its activation from its input, with no clock split per stage.
// Run: N=100 STEPS=20000 [LEAN=1] scilab-cli -nwni -quit -f bench/scicos_chain.sce
loadXcosLibs(); loadScicos();
N = evstr(getenv("N", "10"));
steps = evstr(getenv("STEPS", "1000"));
lean = getenv("LEAN", "0") == "1";
dt = 0.001; gain = -0.5;

scs_m = scicos_diagram();
scs_m.props.tf = dt * steps;
// The diagram grows in place: passing it to a function would copy it every time.
function l = wire(from, fromPort, to, toPort, isEvent)
    if isEvent then
        ct = [5, -1];
    else
        ct = [1, 1];
    end
    l = scicos_link(xx=[0; 0], yy=[0; 0], ct=ct, from=[from, fromPort, 0], to=[to, toPort, 1]);
endfunction

src = CONST_f("define");
src.graphics.exprs = "1";
src.model.rpar = 1;
scs_m.objs($ + 1) = src; srcAt = length(scs_m.objs);

clk = SampleCLK("define");
clk.graphics.exprs = [string(dt); "0"];
clk.model.rpar = [dt; 0];
scs_m.objs($ + 1) = clk; clkAt = length(scs_m.objs);

before = srcAt; eventFrom = clkAt; eventPort = 1;
for k = 1:N
    if lean then
        g = GAINBLK("define");
    else
        g = GAINBLK_f("define");
    end
    g.graphics.exprs = string(gain);
    g.model.rpar = gain;
    scs_m.objs($ + 1) = g; gAt = length(scs_m.objs);
    d = DLSS("define");
    d.graphics.exprs = ["1"; string(dt); "1"; "0"; "0"];
    d.model.rpar = [1; dt; 1; 0];
    d.model.dstate = 0;
    d.model.dep_ut = [%f %f];
    inherits = lean & k > 1;
    if inherits then
        d.model.evtin = [];
        d.graphics.pein = [];
    end
    scs_m.objs($ + 1) = d; dAt = length(scs_m.objs);
    scs_m.objs($ + 1) = wire(before, 1, gAt, 1, %f);
    scs_m.objs($ + 1) = wire(gAt, 1, dAt, 1, %f);
    if inherits then
        // no clock link: the stage is activated with its input
    elseif k < N & ~lean then
        s = CLKSPLIT_f("define");
        scs_m.objs($ + 1) = s; sAt = length(scs_m.objs);
        scs_m.objs($ + 1) = wire(eventFrom, eventPort, sAt, 1, %t);
        scs_m.objs($ + 1) = wire(sAt, 1, dAt, 1, %t);
        eventFrom = sAt; eventPort = 2;
    else
        scs_m.objs($ + 1) = wire(eventFrom, eventPort, dAt, 1, %t);
    end
    before = dAt;
end

// Compiled once; then only the simulation of STEPS steps is timed. The diagram is compiled
// as built: evaluating the blocks' dialogs again would give each integrator back its clock input.
%scicos_solver = 0; needcompile = 4; alreadyran = %f; %cpr = list();
[cpr, ok] = do_compile(scs_m);
if ~ok then
    error("scicos_chain: the diagram does not compile");
end
tol = scs_m.props.tol;
tf = dt * steps;
state = cpr.state;
tic();
[state, t] = scicosim(state, 0, tf, cpr.sim, "start", tol);
[state, t] = scicosim(state, 0, tf, cpr.sim, "run", tol);
[state, t] = scicosim(state, tf, tf, cpr.sim, "finish", tol);
mprintf("scicos seconds %.6f\n", toc());
