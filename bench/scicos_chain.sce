// bench/scicos_chain.sce
// The gain-integrator chain of bench_chain for Scicos: a constant feeds N stages of a gain
// and a discrete Euler integrator (x(n+1) = x(n) + dt u(n), y(n) = x(n): the output is the
// integral up to the step's time, as a discrete state-space block without feed-through),
// every integrator driven by one sample clock of period dt; the chain is run for
// STEPS steps and the simulation's time printed as "scicos seconds T".
// Run: N=100 STEPS=20000 scilab-cli -nwni -quit -f bench/scicos_chain.sce
loadXcosLibs(); loadScicos();
N = evstr(getenv("N", "10"));
steps = evstr(getenv("STEPS", "1000"));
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
    g = GAINBLK_f("define");
    g.graphics.exprs = string(gain);
    g.model.rpar = gain;
    scs_m.objs($ + 1) = g; gAt = length(scs_m.objs);
    d = DLSS("define");
    d.graphics.exprs = ["1"; string(dt); "1"; "0"; "0"];
    d.model.rpar = [1; dt; 1; 0];
    d.model.dstate = 0;
    d.model.dep_ut = [%f %f];
    scs_m.objs($ + 1) = d; dAt = length(scs_m.objs);
    scs_m.objs($ + 1) = wire(before, 1, gAt, 1, %f);
    scs_m.objs($ + 1) = wire(gAt, 1, dAt, 1, %f);
    if k < N then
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

// Compiled once (a short run); then only the simulation of STEPS steps is timed.
scs_m.props.tf = dt;
Info = scicos_simulate(scs_m, list(), "nw");
cpr = Info(2);
tol = scs_m.props.tol;
tf = dt * steps;
state = cpr.state;
tic();
[state, t] = scicosim(state, 0, tf, cpr.sim, "start", tol);
[state, t] = scicosim(state, 0, tf, cpr.sim, "run", tol);
[state, t] = scicosim(state, tf, tf, cpr.sim, "finish", tol);
mprintf("scicos seconds %.6f\n", toc());
