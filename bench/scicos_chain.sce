// bench/scicos_chain.sce
// The gain-integrator chain of bench_chain for Scicos: a constant feeds N stages of a gain
// and a discrete Euler integrator that adds its input present at a step, times dt, and
// puts out the new integral (y(n) = y(n-1) + dt u(n), as a discrete state-space block with
// feed-through: x(n+1) = x(n) + dt u(n), y(n) = x(n) + dt u(n)), every integrator driven by
// one sample clock of period dt whose first tick is at dt (at time 0 the integrators hold
// their initial value, 0); the chain is run for STEPS steps and the simulation's time
// printed as "scicos seconds T". Every integrator's final value is then checked against
// the same chain computed here step by step, and the stage before the last printed as
// "scicos stage K Y".
// With LEAN=1 the gains are GAINBLK and the clock drives the first integrator alone: every
// later stage inherits its activation from its input, with no clock split per stage.
// Run: N=100 STEPS=20000 [LEAN=1] scilab-cli -nwni -quit -f bench/scicos_chain.sce
loadXcosLibs(); loadScicos();
N = evstr(getenv("N", "10"));
steps = evstr(getenv("STEPS", "1000"));
lean = getenv("LEAN", "0") == "1";
dt = 0.001; gain = -0.5;

// Half a period past the last tick, so that exactly STEPS ticks fall in the run.
tf = dt * (steps + 0.5);
scs_m = scicos_diagram();
scs_m.props.tf = tf;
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
clk.graphics.exprs = [string(dt); string(dt)];
clk.model.rpar = [dt; dt];
scs_m.objs($ + 1) = clk; clkAt = length(scs_m.objs);

before = srcAt; eventFrom = clkAt; eventPort = 1; integrators = [];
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
    d.graphics.exprs = ["1"; string(dt); "1"; string(dt); "0"];
    d.model.rpar = [1; dt; 1; dt];
    d.model.dstate = 0;
    d.model.dep_ut = [%t %f];
    inherits = lean & k > 1;
    if inherits then
        d.model.evtin = [];
        d.graphics.pein = [];
    end
    scs_m.objs($ + 1) = d; dAt = length(scs_m.objs); integrators($ + 1) = dAt;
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
state = cpr.state;
tic();
[state, t] = scicosim(state, 0, tf, cpr.sim, "start", tol);
[state, t] = scicosim(state, 0, tf, cpr.sim, "run", tol);
[state, t] = scicosim(state, tf, tf, cpr.sim, "finish", tol);
mprintf("scicos seconds %.6f\n", toc());

// The chain step by step: each stage adds dt times its gain times the stage before it as
// that stage stands after the same tick (the first stage's input is the constant 1).
y = zeros(N, 1);
for n = 1:steps
    before = 1;
    for k = 1:N
        y(k) = y(k) + dt * gain * before;
        before = y(k);
    end
end
// Every integrator's state, found through the compiled blocks' places in the diagram,
// against the chain computed step by step.
z = %nan * ones(N, 1);
for b = 1:length(cpr.corinv)
    k = find(integrators == cpr.corinv(b));
    if k <> [] then
        z(k) = state.z(cpr.sim.zptr(b));
    end
end
if or(isnan(z)) | or(abs(z - y) > 1e-9 * max(1, abs(y))) then
    error("scicos_chain: the integrators differ from the chain computed step by step");
end
// The stage before the last, which bench_chain reads from Korvan's run too.
mprintf("scicos stage %d %.15g\n", max(N - 1, 1), z(max(N - 1, 1)));
